// The prescribed calls, replayed, are the exports' own: over the fake, with
// each of their calls failing in turn, a replay makes the same calls as the
// export and gives the same result. The limits test and the benchmark set
// the shipped DLL beside these replays.

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "harness/prescribed_calls.h"
#include "platform/exports.h"
#include "tests/native/fake_registry_test.h"

namespace {

using recorded::Call;

constexpr char kApp[] = "Software\\App";
// One character more than the longest text allowed, so it lies just over the limit.
const std::string kTooLong(expected::kLongestAnsiText + 1, 'k');

// What is in the registry before the call. kValue stands for the key together with the value.
enum class Arranged { kNothing, kKey, kValue };

// Pairs an export call with the prescription that should match it. Both run from the same arranged
// registry.
struct ReplayCase {
  const char* name;
  Arranged arranged;
  std::function<LONG(HKEY root)> through_the_export;
  // A function, so the prescription is built anew for each replay.
  std::function<expected::Prescription()> prescription;
};
// GoogleTest finds this overload by the argument's type and prints the case's name in place of its
// raw bytes.
void PrintTo(const ReplayCase& c, std::ostream* out) { *out << c.name; }

const ReplayCase kCases[] = {
    {"SetText", Arranged::kNothing,
     [](HKEY root) { return RegDBSetKeyValue_64(root, kApp, "Name", 1, "text"); },
     [] { return expected::SetText(kApp, "Name", "text"); }},
    {"SetWithNoValue", Arranged::kNothing,
     [](HKEY root) { return RegDBSetKeyValue_64(root, kApp, "Name", 1, nullptr); },
     [] { return expected::SetText(kApp, "Name", nullptr); }},
    {"SetBelowAPathTooLong", Arranged::kNothing,
     [](HKEY root) { return RegDBSetKeyValue_64(root, kTooLong.c_str(), "Name", 1, "text"); },
     [] { return expected::SetText(kTooLong.c_str(), "Name", "text"); }},
    {"DeleteAValue", Arranged::kValue,
     [](HKEY root) { return RegDeleteValue_64(root, kApp, "Name"); },
     [] { return expected::DeleteValueOf(kApp, "Name"); }},
    {"DeleteAMissingValue", Arranged::kKey,
     [](HKEY root) { return RegDeleteValue_64(root, kApp, "Name"); },
     [] { return expected::DeleteValueOf(kApp, "Name"); }},
    {"DeleteAValueOfANameTooLong", Arranged::kKey,
     [](HKEY root) { return RegDeleteValue_64(root, kApp, kTooLong.c_str()); },
     [] { return expected::DeleteValueOf(kApp, kTooLong.c_str()); }},
    {"DeleteAKey", Arranged::kKey, [](HKEY root) { return RegDBDelKey_64(root, kApp); },
     [] { return expected::DeleteKeyAt(kApp); }},
    {"DeleteAMissingKey", Arranged::kNothing, [](HKEY root) { return RegDBDelKey_64(root, kApp); },
     [] { return expected::DeleteKeyAt(kApp); }},
    {"DeleteAKeyWithAnEmptyPath", Arranged::kKey,
     [](HKEY root) { return RegDBDelKey_64(root, ""); }, [] { return expected::DeleteKeyAt(""); }},
    {"DeleteAKeyWithNoPath", Arranged::kKey,
     [](HKEY root) { return RegDBDelKey_64(root, nullptr); },
     [] { return expected::DeleteKeyAt(nullptr); }},
};

// A call as the comparison sees it: everything the library passed and got.
std::string Summary(const Call& call) {
  // Pointers become decimal numbers, so a null handle shows as a plain number too.
  const auto number = [](const void* pointer) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(pointer));
  };
  // Text, so that a mismatch can be read in the test output. The handles are part of it, so both
  // runs must also be given the same handle values. The data is built from its begin and end,
  // which keeps any NUL bytes inside it.
  return std::string(recorded::NameOf(call.function)) + " key " + number(call.key) + " module " +
         number(call.module) + " text " + recorded::Shown(call.text) + " reserved " +
         std::to_string(call.reserved) + " access " + std::to_string(call.access) + " class " +
         std::to_string(call.class_given) + " security " + std::to_string(call.security_given) +
         " disposition " + std::to_string(call.disposition_given) + "/" +
         std::to_string(call.disposition_preset) + " type " + std::to_string(call.type) + " data " +
         std::string(call.data.begin(), call.data.end()) + " size " + std::to_string(call.size) +
         " obtained " + number(call.obtained) + " result " + std::to_string(call.result);
}

// What one run gave: the returned code and the summaries of its calls in order.
struct Outcome {
  LONG result;
  std::vector<std::string> calls;
};

class ReplayTest : public FakeRegistryTest, public ::testing::WithParamInterface<ReplayCase> {
 protected:
  // Runs one call on a freshly arranged registry. The order matters: reset, arrange, set the
  // failure, call, and only then collect what was recorded.
  Outcome Run(const std::function<LONG()>& call, std::optional<std::size_t> failing, LONG code) {
    registry.Reset();
    // The key is made for kValue as well, since the value needs it.
    if (GetParam().arranged != Arranged::kNothing) registry.CreateKey(k64, hklm, kApp);
    if (GetParam().arranged == Arranged::kValue) {
      registry.SetValue(k64, hklm, kApp, "Name", TextValue("v"));
    }
    // An empty `failing` means a clean run, and `code` is then unused.
    if (failing) registry.FailCall(*failing, code);
    // The call runs while `outcome` is being built, so the loop below finds its calls already
    // recorded.
    Outcome outcome{call(), {}};
    for (const Call& made : registry.Calls()) outcome.calls.push_back(Summary(made));
    return outcome;
  }
};

// Plays the export and its replay side by side, first cleanly and then under each failure, and
// expects equal calls and equal results.
TEST_P(ReplayTest, MakesTheExportsCallsAndGivesItsResult) {
  const ReplayCase& c = GetParam();
  const auto export_call = [&] { return c.through_the_export(hklm); };
  const auto replay = [&] { return expected::Replay(c.prescription(), hklm); };
  // No failure first, then each call failing with a code of its own, and
  // with the code of a missing key or value, which the value delete counts
  // as done.
  std::vector<std::pair<std::optional<std::size_t>, LONG>> failures = {{std::nullopt, 0}};
  // Counted on the export, which sets the measure for the replay. A call that is refused before it
  // reaches the platform gives 0, and then only the clean run is compared.
  const std::size_t clean_calls = Run(export_call, std::nullopt, 0).calls.size();
  // With four calls in the clean run, the two codes add eight failures, which makes nine runs of
  // each side in all.
  for (const LONG code : {1234, ERROR_FILE_NOT_FOUND}) {
    for (std::size_t failing = 0; failing < clean_calls; ++failing) {
      failures.push_back({failing, code});
    }
  }
  for (const auto& [failing, code] : failures) {
    SCOPED_TRACE(failing
                     ? "call " + std::to_string(*failing) + " failing with " + std::to_string(code)
                     : std::string("no call failing"));
    // Both sides get the same failure, and Run() resets the registry each time, so neither sees
    // what the other left.
    const Outcome by_export = Run(export_call, failing, code);
    const Outcome replayed = Run(replay, failing, code);
    EXPECT_EQ(replayed.calls, by_export.calls);
    EXPECT_EQ(replayed.result, by_export.result);
    // Stops at the first difference, so that the later failures do not bury it under repeats.
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Prescriptions, ReplayTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReplayCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

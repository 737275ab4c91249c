// Each export is run once cleanly, then again once for every platform call
// it made, with that one call failing. Whatever fails, no handle is left
// open, every handle is flushed and closed once, nothing follows a failed
// open or create, and the result is the one the contract gives.

#include <string>

#include "operations/exports.h"
#include "tests/native/registry_test.h"

namespace {

using fake::Function;
using fake::Registry;
using fake::View;

// Differs from both 0 and -1, so a platform code passed on can be told from the exports' own
// results.
constexpr LONG kCode = 1234;
const char kKey[] = "Software\\App";

// One export call with what it needs beforehand and what each failure should lead to. The members
// are plain function pointers, so the lambdas in the table cannot capture anything.
struct Scenario {
  const char* name;
  void (*arrange)(Registry&);
  LONG (*call)();
  // The result when `failed` was made to fail with kCode.
  LONG (*expected)(Function failed);
  // Whether the change the call makes is there afterwards.
  bool (*changed)(const Registry&);
  // The answer `changed` should give when `failed` was made to fail.
  bool (*change_expected)(Function failed);
};

bool Either(Function failed, Function a, Function b) { return failed == a || failed == b; }

// True when the value is there, whatever its type or data.
bool HasValue(const Registry& registry) {
  return registry.GetValue(View::k64, fake::LocalMachine(), kKey, "Name").has_value();
}

// Only a failed create or set shows in the result. A failed flush or close still gives 0, as the
// value is already written.
LONG SetResult(Function failed) {
  return Either(failed, Function::RegCreateKeyExA, Function::RegSetValueExA) ? kCode : 0;
}
bool SetLands(Function failed) {
  return !Either(failed, Function::RegCreateKeyExA, Function::RegSetValueExA);
}

// The set scenarios start from an empty registry, because the export creates the key itself.
void ArrangeNothing(Registry&) {}
void ArrangeValue(Registry& registry) {
  registry.SetValue(View::k64, fake::LocalMachine(), kKey, "Name", TextValue(""));
}
void ArrangeLeaf(Registry& registry) { registry.CreateKey(View::k64, fake::LocalMachine(), kKey); }

const Scenario kScenarios[] = {
    {"SetText", ArrangeNothing,
     [] { return RegDBSetKeyValue_64(fake::LocalMachine(), kKey, "Name", 1, "text"); }, SetResult,
     HasValue, SetLands},
    {"SetNumber", ArrangeNothing,
     [] { return RegDBSetKeyValue_64(fake::LocalMachine(), kKey, "Name", 4, "ff"); }, SetResult,
     HasValue, SetLands},
    {"SetOtherType", ArrangeNothing,
     [] { return RegDBSetKeyValue_64(fake::LocalMachine(), kKey, "Name", 2, "ff"); },
     [](Function failed) { return failed == Function::RegCreateKeyExA ? kCode : 0; },
     [](const Registry& registry) {
       // With type 2 this scenario looks for the key and not for a value, and only a failed create
       // keeps the key away.
       return registry.KeyExists(View::k64, fake::LocalMachine(), kKey);
     },
     [](Function failed) { return failed != Function::RegCreateKeyExA; }},
    {"DeleteValue", ArrangeValue,
     [] { return RegDeleteValue_64(fake::LocalMachine(), kKey, "Name"); },
     [](Function failed) {
       // A failed open or delete gives its own code, while flush and close failures are not
       // reported.
       return Either(failed, Function::RegOpenKeyExA, Function::RegDeleteValueA) ? kCode : 0;
     },
     [](const Registry& registry) { return !HasValue(registry); },
     [](Function failed) {
       return !Either(failed, Function::RegOpenKeyExA, Function::RegDeleteValueA);
     }},
    {"DeleteKey", ArrangeLeaf, [] { return RegDBDelKey_64(fake::LocalMachine(), kKey); },
     [](Function failed) -> LONG {
       // The delete's own code is passed on, but a failure on the way to it gives -1 in place of
       // kCode.
       if (failed == Function::RegDeleteKeyExA) return kCode;
       if (failed == Function::RegOpenKeyExA || failed == Function::LoadLibraryA ||
           failed == Function::GetProcAddress) {
         return -1;
       }
       return 0;
     },
     [](const Registry& registry) {
       return !registry.KeyExists(View::k64, fake::LocalMachine(), kKey);
     },
     [](Function failed) {
       // The key survives a failure of any step up to and including the delete. Later failures
       // come when it is already gone.
       return failed != Function::RegOpenKeyExA && failed != Function::LoadLibraryA &&
              failed != Function::GetProcAddress && failed != Function::RegDeleteKeyExA;
     }},
};

class FaultSweepTest : public RegistryTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(FaultSweepTest, EveryFailureKeepsTheRules) {
  const Scenario& scenario = GetParam();
  scenario.arrange(registry);
  // The clean run proves that the scenario works and tells how many calls there are to fail.
  ASSERT_EQ(scenario.call(), 0);
  ASSERT_TRUE(scenario.changed(registry));
  ExpectRulesKept();
  // A value delete makes four calls, open, delete, flush and close, so the loop fails calls 0, 1,
  // 2 and 3 in turn.
  const std::size_t clean_calls = registry.Calls().size();
  ASSERT_GT(clean_calls, 0u);

  for (std::size_t failing = 0; failing < clean_calls; ++failing) {
    // Each round starts afresh, so a change made in the round before cannot pass for this one's.
    registry.Reset();
    scenario.arrange(registry);
    registry.FailCall(failing, kCode);

    const LONG result = scenario.call();

    // The failing call is recorded too, so the list must reach past its index. This also guards
    // the lookup on the next line.
    ASSERT_GT(registry.Calls().size(), failing);
    const Function failed = registry.Calls()[failing].function;
    SCOPED_TRACE(std::string("failing ") + fake::NameOf(failed));
    EXPECT_EQ(result, scenario.expected(failed));
    // Checked apart from the result, because a failed flush or close must leave the change in
    // place.
    EXPECT_EQ(scenario.changed(registry), scenario.change_expected(failed));
    ExpectRulesKept();
  }
}

INSTANTIATE_TEST_SUITE_P(Exports, FaultSweepTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#include "tests/support/tier_checks.h"

#include "tests/support/call_rules.h"

namespace {

using expected::Change;
using expected::Scenario;
using expected::Step;

// Whether the change a clean call makes is there.
bool Changed(const Tier& tier, const Scenario& scenario) {
  switch (scenario.change) {
    case Change::kKeyCreated:
      return tier.KeyExists(View::k64, "App");
    case Change::kValueWritten:
      return tier.GetValue(View::k64, "App", "Name").has_value();
    case Change::kValueDeleted:
      return !tier.GetValue(View::k64, "App", "Name").has_value();
    case Change::kKeyDeleted:
      return !tier.KeyExists(View::k64, "App");
  }
  return false;
}

// Starts the scenario's registry, below the tier's test key.
void Arrange(Tier& tier, expected::Arrangement arrangement) {
  switch (arrangement) {
    case expected::Arrangement::kNothing:
      break;
    case expected::Arrangement::kValue:
      tier.SetValue(View::k64, "App", "Name", TextValue(""));
      break;
    case expected::Arrangement::kLeaf:
      tier.CreateKey(View::k64, "App");
      break;
  }
}

// The step that the call at `index` of a clean run stands for: the one of
// the same function and the same rank among that function's calls.
std::size_t StepOf(const std::vector<Step>& steps, const std::vector<recorded::Call>& clean,
                   std::size_t index) {
  std::size_t rank = 0;
  for (std::size_t i = 0; i < index; ++i) rank += clean[i].function == clean[index].function;
  for (std::size_t step = 0; step < steps.size(); ++step) {
    if (steps[step].call.function == clean[index].function && rank-- == 0) return step;
  }
  return steps.size();
}

// Whether CALL gave the failure the tier was asked to inject.
bool FailedAsInjected(const recorded::Call& call) {
  switch (call.function) {
    case recorded::Function::LoadLibraryA:
      return call.module == nullptr;
    case recorded::Function::GetProcAddress:
    case recorded::Function::FreeLibrary:
      return call.result == 0;
    default:
      return call.result == expected::kInjectedCode;
  }
}

// The clean call, then each of its calls failing in turn. A clean run that
// is not as the table says ends the sweep: every failure point would only
// repeat its message.
void SweepScenario(Tier& tier, const Scenario& scenario) {
  const std::string key = tier.Path("App");
  const std::vector<Step> steps = scenario.steps(key);
  const auto run = [&](std::optional<Failure> failure) {
    tier.Clear();
    Arrange(tier, scenario.arrangement);
    return tier.Recorded([&] { return scenario.act(tier.exports(), tier.Root(), key.c_str()); },
                         failure);
  };

  // Each run's calls are checked before its result and its change, which
  // follow from them: the first message names the call that went wrong.
  const LONG clean_result = run(std::nullopt);
  const std::vector<recorded::Call> clean = tier.Calls();
  {
    SCOPED_TRACE("no call failing");
    std::string problem = expected::CallsDiffer(steps, clean, tier.Root());
    if (problem.empty()) problem = RuleBroken(tier);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(clean_result, 0);
    EXPECT_TRUE(Changed(tier, scenario)) << "the call did not make its change";
    cases::ExpectThirtyTwoBitKey(tier, "App", false);
  }
  if (::testing::Test::HasFailure()) {
    tier.Clear();
    return;
  }

  for (std::size_t failing = 0; failing < clean.size(); ++failing) {
    const std::size_t step = StepOf(steps, clean, failing);
    SCOPED_TRACE("failing call " + std::to_string(failing) + " (" +
                 recorded::NameOf(clean[failing].function) + ")");
    // The call changes the registry exactly when its result is 0.
    const LONG expected_result = expected::ResultWhenFailed(steps[step], expected::kInjectedCode);
    const LONG result = run(Failure{failing, expected::kInjectedCode});
    // Where the library ignores a call's failure, a tier that let the call
    // succeed would pass every check below.
    if (tier.Calls().size() <= failing || !FailedAsInjected(tier.Calls()[failing])) {
      ADD_FAILURE() << "the tier did not make the call fail: this failure point proves nothing";
      continue;
    }
    std::string problem = expected::CallsDiffer(expected::StepsMadeWhenFailing(steps, step),
                                                tier.Calls(), tier.Root());
    if (problem.empty()) problem = RuleBroken(tier, failing);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(result, expected_result);
    // The calls and their results can all be right while the registry is
    // not: a platform whose failed call still changed it.
    EXPECT_EQ(Changed(tier, scenario), expected_result == 0)
        << (expected_result == 0 ? "the change is missing, though the call gave 0"
                                 : "the registry changed, though the call failed");
  }
  tier.Clear();
}

}  // namespace

std::string RuleBroken(const Tier& tier, std::optional<std::size_t> failed) {
  std::string broken = recorded::RuleBroken(tier.Calls(), failed);
  if (broken.empty() && tier.LeftBehind() != 0) {
    broken = "the call left a handle or module reference behind";
  }
  return broken;
}

namespace cases {
namespace {

std::optional<std::string> TextOf(const char* text) {
  return text == nullptr ? std::nullopt : std::optional<std::string>(text);
}

// Runs `call` recorded, with no call failing, and holds it to the rules.
LONG RecordedWithinTheRules(Tier& tier, const std::function<LONG()>& call) {
  const LONG result = tier.Recorded(call, std::nullopt);
  EXPECT_EQ(RuleBroken(tier), "");
  return result;
}

}  // namespace

LONG Set(Tier& tier, const std::string& sub, const char* name, LONG type, const char* value) {
  SCOPED_TRACE("RegDBSetKeyValue_64(" + sub + ", " + recorded::Shown(TextOf(name)) + ", " +
               std::to_string(type) + ", " + recorded::Shown(TextOf(value)) + ")");
  const std::string key = tier.Path(sub);
  return RecordedWithinTheRules(tier, [&] {
    return tier.exports().set_key_value(tier.Root(), key.c_str(), name, type, value);
  });
}

LONG DeleteValue(Tier& tier, const std::string& sub, const char* name) {
  SCOPED_TRACE("RegDeleteValue_64(" + sub + ", " + recorded::Shown(TextOf(name)) + ")");
  const std::string key = tier.Path(sub);
  return RecordedWithinTheRules(
      tier, [&] { return tier.exports().delete_value(tier.Root(), key.c_str(), name); });
}

LONG DeleteKey(Tier& tier, const std::string& sub) {
  SCOPED_TRACE("RegDBDelKey_64(" + sub + ")");
  const std::string key = tier.Path(sub);
  return RecordedWithinTheRules(
      tier, [&] { return tier.exports().delete_key(tier.Root(), key.c_str()); });
}

// Left out, and said so in the test's results, where there is one view.
bool HasAThirtyTwoBitView(const Tier& tier) {
  if (tier.TwoViews()) return true;
  ::testing::Test::RecordProperty("thirty_two_bit_checks",
                                  "left out: 32-bit Windows has no 32-bit view of its own");
  return false;
}

void ExpectThirtyTwoBitKey(const Tier& tier, const std::string& sub, bool held_before) {
  if (!HasAThirtyTwoBitView(tier)) return;
  EXPECT_EQ(tier.KeyExists(View::k32, sub), held_before) << "the 32-bit view of " << sub;
}

void ExpectThirtyTwoBitValue(const Tier& tier, const std::string& sub, const char* name,
                             const std::optional<RegistryValue>& held_before) {
  if (!HasAThirtyTwoBitView(tier)) return;
  EXPECT_EQ(tier.GetValue(View::k32, sub, name), held_before)
      << "the 32-bit view of " << sub << ": " << name;
}

namespace {

// The longest key path or value name the exports pass on.
constexpr std::size_t kLongestText = expected::kLongestAnsiText;

// `text` and a backslash, padded to 65,536 bytes more than `text`: a count
// of its bytes in 16 bits reads it as `text` alone.
std::string ReadAs(const std::string& text) { return text + '\\' + std::string(65535, 'x'); }

// `text` and a backslash, padded to `length` bytes.
std::string OfLength(const std::string& text, std::size_t length) {
  return text + '\\' + std::string(length - text.size() - 1, 'x');
}

}  // namespace

void ExpectTextsTooLongRefused(Tier& tier, TakesAName takes_a_name, const PathAndNameCall& call) {
  ArrangeBothViews(tier);
  const std::string app = tier.Path("App");
  const std::string leaf = tier.Path("App\\Leaf");
  // The last two are one byte shorter: the system's to answer, whatever it
  // answers.
  const struct {
    const char* what;
    std::string key;
    std::string name;
    bool is_a_name;
    bool refused;
  } texts[] = {
      {"a path read as App\\Leaf", ReadAs(leaf), "Gone", false, true},
      {"a path of 65,535 bytes", OfLength(app, kLongestText + 1), "Gone", false, true},
      {"a name read as Gone", app, ReadAs("Gone"), true, true},
      {"a name read as Kept", app, ReadAs("Kept"), true, true},
      {"a name of 65,535 bytes", app, std::string(kLongestText + 1, 'n'), true, true},
      {"a path of 65,534 bytes", OfLength(app, kLongestText), "Gone", false, false},
      {"a name of 65,534 bytes", app, std::string(kLongestText, 'n'), true, false},
  };
  for (const auto& text : texts) {
    if (text.is_a_name && takes_a_name == TakesAName::kNo) continue;
    SCOPED_TRACE(text.what);
    const LONG result = tier.Recorded(
        [&] { return call(tier.Root(), text.key.c_str(), text.name.c_str()); }, std::nullopt);
    if (!text.refused) {
      EXPECT_NE(tier.Calls().size(), 0u) << "the text did not reach the system";
      EXPECT_EQ(RuleBroken(tier), "");
      continue;
    }
    EXPECT_EQ(result, ERROR_INVALID_PARAMETER);
    EXPECT_EQ(tier.Calls().size(), 0u) << "calls reached the system";
    for (View view : {View::k64, View::k32}) {
      if (view == View::k32 && !tier.TwoViews()) continue;
      EXPECT_TRUE(tier.KeyExists(view, "App\\Leaf"));
      EXPECT_EQ(tier.GetValue(view, "App", "Gone"), TextValue("v"));
      EXPECT_EQ(tier.GetValue(view, "App", "Kept"), TextValue("v"));
      EXPECT_FALSE(tier.GetValue(view, "App\\Leaf", "Gone"));
    }
    if (Failed()) return;
  }
}

void ArrangeBothViews(Tier& tier) {
  for (View view : {View::k64, View::k32}) {
    tier.CreateKey(view, "App\\Leaf");
    tier.SetValue(view, "App", "Gone", TextValue("v"));
    tier.SetValue(view, "App", "Kept", TextValue("v"));
  }
}

}  // namespace cases

TEST_P(ExpectedCallsTest, EveryFailurePointGivesTheTablesResult) {
  SweepScenario(*MakeTier(), GetParam());
}

TEST_P(StateTest, LeavesTheRegistryAsWindowsDoes) {
  const std::unique_ptr<Tier> tier = MakeTier();
  tier->Clear();
  GetParam().run(*tier);
  tier->Clear();
}

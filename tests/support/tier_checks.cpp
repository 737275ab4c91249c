#include "tests/support/tier_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/call_rules.h"

namespace {

using expected::Change;
using expected::Scenario;
using expected::Step;

constexpr View k64 = View::k64;
constexpr View k32 = View::k32;

void ExpectRulesKept(const Tier& tier) {
  EXPECT_EQ(recorded::HandleRuleBroken(tier.Calls()), "");
  EXPECT_EQ(recorded::AccessRuleBroken(tier.Calls()), "");
  EXPECT_EQ(tier.LeftBehind(), 0u) << "the call left a handle or module reference behind";
}

// Whether the registry is still as the arrangement left it.
bool AsArranged(const Tier& tier, expected::Arrangement arrangement) {
  switch (arrangement) {
    case expected::Arrangement::kNothing:
      return !tier.KeyExists(k64, "App");
    case expected::Arrangement::kValue:
      return tier.GetValue(k64, "App", "Name").has_value();
    case expected::Arrangement::kLeaf:
      return tier.KeyExists(k64, "App");
  }
  return false;
}

// Whether the change a clean call makes is there.
bool Changed(const Tier& tier, const Scenario& scenario) {
  switch (scenario.change) {
    case Change::kNone:
      return !AsArranged(tier, scenario.arrangement);
    case Change::kKeyCreated:
      return tier.KeyExists(k64, "App");
    case Change::kValueWritten:
      return tier.GetValue(k64, "App", "Name").has_value();
    case Change::kValueDeleted:
      return !tier.GetValue(k64, "App", "Name").has_value();
    case Change::kKeyDeleted:
      return !tier.KeyExists(k64, "App");
  }
  return false;
}

std::string Shown(const char* text) {
  return text == nullptr ? "null" : '"' + std::string(text) + '"';
}

// Each export, called on a path below the test's key, recorded, and held to
// the rules; a failure in here names the call it came from.
LONG Set(Tier& tier, const std::string& sub, const char* name, LONG type, const char* value) {
  SCOPED_TRACE("RegDBSetKeyValue_64(" + sub + ", " + Shown(name) + ", " + std::to_string(type) +
               ", " + Shown(value) + ")");
  const std::string key = tier.Path(sub);
  const LONG result = tier.Recorded(
      [&] { return tier.exports().set_key_value(tier.Root(), key.c_str(), name, type, value); },
      std::nullopt);
  ExpectRulesKept(tier);
  return result;
}
LONG DeleteValue(Tier& tier, const std::string& sub, const char* name) {
  SCOPED_TRACE("RegDeleteValue_64(" + sub + ", " + Shown(name) + ")");
  const std::string key = tier.Path(sub);
  const LONG result = tier.Recorded(
      [&] { return tier.exports().delete_value(tier.Root(), key.c_str(), name); }, std::nullopt);
  ExpectRulesKept(tier);
  return result;
}
LONG DeleteKey(Tier& tier, const std::string& sub) {
  SCOPED_TRACE("RegDBDelKey_64(" + sub + ")");
  const std::string key = tier.Path(sub);
  const LONG result = tier.Recorded(
      [&] { return tier.exports().delete_key(tier.Root(), key.c_str()); }, std::nullopt);
  ExpectRulesKept(tier);
  return result;
}

// What the 32-bit view shows after a call: on 64-bit Windows what it held
// before, untouched; on 32-bit Windows, whose one view both flags reach,
// what the 64-bit view shows.
void ExpectThirtyTwoBitKey(const Tier& tier, const std::string& sub, bool held_before) {
  EXPECT_EQ(tier.KeyExists(k32, sub), tier.TwoViews() ? held_before : tier.KeyExists(k64, sub))
      << sub;
}
void ExpectThirtyTwoBitValue(const Tier& tier, const std::string& sub, const char* name,
                             const std::optional<RegistryValue>& held_before) {
  EXPECT_EQ(tier.GetValue(k32, sub, name),
            tier.TwoViews() ? held_before : tier.GetValue(k64, sub, name))
      << sub << ": " << name;
}

// The same key and values in both views, so a change in the wrong one shows.
void ArrangeBothViews(Tier& tier) {
  for (View view : {k64, k32}) {
    tier.CreateKey(view, "App\\Leaf");
    tier.SetValue(view, "App", "Gone", TextValue("v"));
    tier.SetValue(view, "App", "Kept", TextValue("v"));
  }
}

// Starts the scenario's registry, below the tier's test key.
void Arrange(Tier& tier, expected::Arrangement arrangement) {
  switch (arrangement) {
    case expected::Arrangement::kNothing:
      break;
    case expected::Arrangement::kValue:
      tier.SetValue(k64, "App", "Name", TextValue(""));
      break;
    case expected::Arrangement::kLeaf:
      tier.CreateKey(k64, "App");
      break;
  }
}

}  // namespace

void SweepScenario(Tier& tier, const Scenario& scenario) {
  const std::string key = tier.Path("App");
  const std::vector<Step> steps = scenario.steps(key);
  const auto run = [&](std::optional<Failure> failure) {
    tier.Clear();
    Arrange(tier, scenario.arrangement);
    return tier.Recorded([&] { return scenario.act(tier.exports(), tier.Root(), key.c_str()); },
                         failure);
  };

  {
    SCOPED_TRACE("no call failing");
    EXPECT_EQ(run(std::nullopt), scenario.clean_result);
    EXPECT_EQ(expected::CallsDiffer(steps, tier.Calls(), tier.Root()), "");
    EXPECT_EQ(Changed(tier, scenario),
              scenario.clean_result == 0 && scenario.change != Change::kNone);
    ExpectThirtyTwoBitKey(tier, "App", false);
    ExpectRulesKept(tier);
  }
  for (std::size_t failing = 0; failing < steps.size(); ++failing) {
    const Step& step = steps[failing];
    SCOPED_TRACE("failing call " + std::to_string(failing) + " (" +
                 recorded::NameOf(step.call.function) + ")");
    const LONG expected_result = expected::ResultWhenFailed(step);
    EXPECT_EQ(run(Failure{failing, step.call.function, expected::kInjectedCode}), expected_result);
    EXPECT_EQ(expected::CallsDiffer(expected::StepsMadeWhenFailing(steps, failing), tier.Calls(),
                                    tier.Root()),
              "");
    EXPECT_EQ(Changed(tier, scenario), expected_result == 0);
    ExpectRulesKept(tier);
  }
  tier.Clear();
}

const std::vector<StateCase>& StateCases() {
  static const std::vector<StateCase> cases = {
      {"TextLandsInTheSixtyFourBitView",
       [](Tier& t) {
         EXPECT_EQ(Set(t, "App", "Path", 1, "C:\\Program Files\\App"), 0);
         EXPECT_EQ(t.GetValue(k64, "App", "Path"), TextValue("C:\\Program Files\\App"));
         ExpectThirtyTwoBitValue(t, "App", "Path", std::nullopt);
         ExpectThirtyTwoBitKey(t, "App", false);
       }},
      {"NumberIsReadAsHexadecimal",
       [](Tier& t) {
         EXPECT_EQ(Set(t, "App", "Count", 4, "10"), 0);
         EXPECT_EQ(Set(t, "App", "Mask", 4, "-1"), 0);
         EXPECT_EQ(Set(t, "App", "None", 4, "zz"), 0);
         EXPECT_EQ(t.GetValue(k64, "App", "Count"), NumberValue(16));
         EXPECT_EQ(t.GetValue(k64, "App", "Mask"), NumberValue(0xFFFFFFFF));
         EXPECT_EQ(t.GetValue(k64, "App", "None"), NumberValue(0));
         ExpectThirtyTwoBitValue(t, "App", "Count", std::nullopt);
         ExpectThirtyTwoBitKey(t, "App", false);
       }},
      {"EmptyTextIsTheNulAlone",
       [](Tier& t) {
         EXPECT_EQ(Set(t, "App", "Empty", 1, ""), 0);
         EXPECT_EQ(t.GetValue(k64, "App", "Empty"), TextValue(""));
       }},
      {"AWriteReplacesTheValueAndKeepsTheOthers",
       [](Tier& t) {
         t.SetValue(k64, "App", "Version", TextValue("1"));
         t.SetValue(k64, "App", "Other", NumberValue(7));
         EXPECT_EQ(Set(t, "App", "VERSION", 4, "2"), 0);
         EXPECT_EQ(t.GetValue(k64, "App", "Version"), NumberValue(2));
         EXPECT_EQ(t.GetValue(k64, "App", "Other"), NumberValue(7));
       }},
      {"ANullValueNameIsTheKeysDefaultValue",
       [](Tier& t) {
         t.SetValue(k64, "App", "Kept", TextValue("k"));
         EXPECT_EQ(Set(t, "App", nullptr, 1, "default"), 0);
         EXPECT_EQ(t.GetValue(k64, "App", ""), TextValue("default"));
         EXPECT_EQ(DeleteValue(t, "App", nullptr), 0);
         EXPECT_EQ(t.GetValue(k64, "App", ""), std::nullopt);
         EXPECT_EQ(t.GetValue(k64, "App", "Kept"), TextValue("k"));
       }},
      {"ANullValueGivesOneAndCreatesNothing",
       [](Tier& t) {
         for (LONG type : {1, 4, 2}) {
           EXPECT_EQ(Set(t, "App", "Name", type, nullptr), 1) << "type " << type;
           EXPECT_TRUE(t.Calls().empty()) << "type " << type;
         }
         EXPECT_FALSE(t.KeyExists(k64, "App"));
         ExpectThirtyTwoBitKey(t, "App", false);
       }},
      {"OtherTypesOnlyCreateTheKey",
       [](Tier& t) {
         for (LONG type : {0, 2, 3, 5, 7, 11, -1, -4}) {
           const std::string key = "Type" + std::to_string(type);
           EXPECT_EQ(Set(t, key, "Name", type, "1f"), 0) << "type " << type;
           EXPECT_TRUE(t.KeyExists(k64, key)) << "type " << type;
           EXPECT_EQ(t.GetValue(k64, key, "Name"), std::nullopt) << "type " << type;
         }
       }},
      {"AValueGoesFromTheSixtyFourBitView",
       [](Tier& t) {
         ArrangeBothViews(t);
         EXPECT_EQ(DeleteValue(t, "App", "Gone"), 0);
         EXPECT_EQ(t.GetValue(k64, "App", "Gone"), std::nullopt);
         EXPECT_TRUE(t.GetValue(k64, "App", "Kept"));
         ExpectThirtyTwoBitValue(t, "App", "Gone", TextValue("v"));
       }},
      {"AMissingValueGivesZeroEveryTime",
       [](Tier& t) {
         ArrangeBothViews(t);
         EXPECT_EQ(DeleteValue(t, "App", "Gone"), 0);
         EXPECT_EQ(DeleteValue(t, "App", "Gone"), 0);
         EXPECT_EQ(DeleteValue(t, "App", "NeverThere"), 0);
       }},
      {"AValueOfAMissingKeyGivesFileNotFoundAndCreatesNothing",
       [](Tier& t) {
         EXPECT_EQ(DeleteValue(t, "Missing", "Gone"), ERROR_FILE_NOT_FOUND);
         EXPECT_EQ(t.Calls().size(), 1u);
         EXPECT_FALSE(t.KeyExists(k64, "Missing"));
       }},
      {"AKeyGoesFromTheSixtyFourBitView",
       [](Tier& t) {
         ArrangeBothViews(t);
         EXPECT_EQ(DeleteKey(t, "App\\Leaf"), 0);
         EXPECT_FALSE(t.KeyExists(k64, "App\\Leaf"));
         EXPECT_TRUE(t.KeyExists(k64, "App"));
         ExpectThirtyTwoBitKey(t, "App\\Leaf", true);
       }},
      {"AMissingKeyGivesMinusOneAndMakesNoOtherCall",
       [](Tier& t) {
         t.CreateKey(k64, "App");
         for (const char* key : {"Missing", "App\\Leaf\\Deeper"}) {
           EXPECT_EQ(DeleteKey(t, key), -1) << key;
           EXPECT_EQ(t.Calls().size(), 1u) << key;
         }
       }},
      {"AKeyWithASubkeyStaysAndThePlatformsCodeIsReturned",
       [](Tier& t) {
         ArrangeBothViews(t);
         EXPECT_EQ(DeleteKey(t, "App"), ERROR_ACCESS_DENIED);
         EXPECT_TRUE(t.KeyExists(k64, "App\\Leaf"));
       }},
      {"AKeyOnlyInTheThirtyTwoBitViewIsNotTouched",
       [](Tier& t) {
         if (!t.TwoViews()) GTEST_SKIP() << "32-bit Windows has no 32-bit view of its own";
         t.CreateKey(k32, "Only32");
         t.SetValue(k32, "Only32", "Gone", TextValue("v"));
         EXPECT_EQ(DeleteKey(t, "Only32"), -1);
         EXPECT_EQ(DeleteValue(t, "Only32", "Gone"), ERROR_FILE_NOT_FOUND);
         EXPECT_TRUE(t.GetValue(k32, "Only32", "Gone"));
         EXPECT_FALSE(t.KeyExists(k64, "Only32"));
       }},
  };
  return cases;
}

void RunStateCase(Tier& tier, const StateCase& state_case) {
  tier.Clear();
  state_case.run(tier);
  tier.Clear();
}

namespace {

class ExpectedCallsTest : public ::testing::TestWithParam<expected::Scenario> {};

TEST_P(ExpectedCallsTest, EveryFailurePointGivesTheTablesResult) {
  SCOPED_TRACE(GetParam().name);
  SweepScenario(*MakeTier(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Exports, ExpectedCallsTest, ::testing::ValuesIn(expected::Scenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

class StateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(StateTest, LeavesTheRegistryAsWindowsDoes) {
  SCOPED_TRACE(GetParam().name);
  RunStateCase(*MakeTier(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, StateTest, ::testing::ValuesIn(StateCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

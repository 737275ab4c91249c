// RegDeleteValue_64: the calls it makes, failing each in turn, and what it
// leaves in the registry. Run over the fake and over the shipped DLL.

#include <string>
#include <vector>

#include "tests/support/tier_checks.h"

namespace {

using cases::DeleteValue;
using expected::Step;

constexpr View k64 = View::k64;

// The value name is fixed as "Name" in both lambdas, so the call and its expected steps have to
// agree on it.
const expected::Scenario kScenarios[] = {
    {"Value", expected::Arrangement::kValue, expected::Change::kValueDeleted,
     [](const ExportPointers& e, HKEY root, const char* key) {
       return e.delete_value(root, key, "Name");
     },
     [](const std::string& key) -> std::vector<Step> {
       return expected::DeleteValueOf(key.c_str(), "Name").steps;
     }},
};

const StateCase kStateCases[] = {
    {"AValueGoesFromTheSixtyFourBitView",
     [](Tier& t) {
       cases::ArrangeBothViews(t);
       EXPECT_EQ(DeleteValue(t, "App", "Gone"), 0);
       EXPECT_EQ(t.GetValue(k64, "App", "Gone"), std::nullopt);
       EXPECT_TRUE(t.GetValue(k64, "App", "Kept"));
       cases::ExpectThirtyTwoBitValue(t, "App", "Gone", TextValue("v"));
     }},
    {"AMissingValueGivesZeroEveryTime",
     [](Tier& t) {
       cases::ArrangeBothViews(t);
       EXPECT_EQ(DeleteValue(t, "App", "Gone"), 0);
       EXPECT_EQ(DeleteValue(t, "App", "Gone"), 0);
       EXPECT_EQ(DeleteValue(t, "App", "NeverThere"), 0);
     }},
    {"AValueOfAMissingKeyGivesFileNotFoundAndCreatesNothing",
     [](Tier& t) {
       // Here the code comes from opening the key, not from deleting the value, so it is returned
       // unchanged.
       EXPECT_EQ(DeleteValue(t, "Missing", "Gone"), ERROR_FILE_NOT_FOUND);
       // Only the failed open is recorded: the export returns before the delete, with no key to
       // flush or close.
       EXPECT_EQ(t.Calls().size(), 1u);
       EXPECT_FALSE(t.KeyExists(k64, "Missing"));
     }},
    {"TextsTooLongForTheAnsiCallsAreRefusedBeforeAnyCall",
     [](Tier& t) {
       cases::ExpectTextsTooLongRefused(t, cases::TakesAName::kYes,
                                        [&](HKEY root, const char* key, const char* name) {
                                          return t.exports().delete_value(root, key, name);
                                        });
     }},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(RegDeleteValue_64, ExpectedCallsTest, ::testing::ValuesIn(kScenarios),
                         CaseName());
INSTANTIATE_TEST_SUITE_P(RegDeleteValue_64, StateTest, ::testing::ValuesIn(kStateCases),
                         CaseName());

// RegDBDelKey_64: the calls it makes, failing each in turn, and what it
// leaves in the registry. Run over the fake and over the shipped DLL.

#include <string>
#include <vector>

#include "tests/support/tier_checks.h"

namespace {

using cases::DeleteKey;
using expected::Step;

constexpr View k64 = View::k64;
constexpr View k32 = View::k32;

// The first lambda makes the call under test; the second builds the list of steps expected for the
// same key path.
const expected::Scenario kScenarios[] = {
    {"Leaf", expected::Arrangement::kLeaf, expected::Change::kKeyDeleted,
     [](const ExportPointers& e, HKEY root, const char* key) { return e.delete_key(root, key); },
     [](const std::string& key) -> std::vector<Step> {
       return expected::DeleteKeyAt(key.c_str()).steps;
     }},
};

const StateCase kStateCases[] = {
    {"AKeyGoesFromTheSixtyFourBitView",
     [](Tier& t) {
       cases::ArrangeBothViews(t);
       EXPECT_EQ(DeleteKey(t, "App\\Leaf"), 0);
       EXPECT_FALSE(t.KeyExists(k64, "App\\Leaf"));
       EXPECT_TRUE(t.KeyExists(k64, "App"));
       cases::ExpectThirtyTwoBitKey(t, "App\\Leaf", true);
     }},
    {"AMissingKeyGivesMinusOneAndMakesNoOtherCall",
     [](Tier& t) {
       t.CreateKey(k64, "App");
       for (const char* key : {"Missing", "App\\Leaf\\Deeper"}) {
         SCOPED_TRACE(key);
         EXPECT_EQ(DeleteKey(t, key), -1);
         EXPECT_EQ(t.Calls().size(), 1u);
         if (cases::Failed()) return;
       }
     }},
    {"AKeyWithASubkeyStaysAndThePlatformsCodeIsReturned",
     [](Tier& t) {
       cases::ArrangeBothViews(t);
       EXPECT_EQ(DeleteKey(t, "App"), ERROR_ACCESS_DENIED);
       EXPECT_TRUE(t.KeyExists(k64, "App\\Leaf"));
     }},
    {"AKeyOnlyInTheThirtyTwoBitViewIsNotTouched",
     [](Tier& t) {
       if (!t.TwoViews()) GTEST_SKIP() << "32-bit Windows has no 32-bit view of its own";
       t.CreateKey(k32, "Only32");
       t.SetValue(k32, "Only32", "Gone", TextValue("v"));
       EXPECT_EQ(DeleteKey(t, "Only32"), -1);
       EXPECT_EQ(cases::DeleteValue(t, "Only32", "Gone"), ERROR_FILE_NOT_FOUND);
       EXPECT_TRUE(t.GetValue(k32, "Only32", "Gone"));
       EXPECT_FALSE(t.KeyExists(k64, "Only32"));
     }},
    // An empty path would name the host's own key, which the system would
    // then delete: nothing reaches the system.
    {"NoKeyPathNeverDeletesTheHostsKey",
     [](Tier& t) {
       t.CreateKey(k64, "App");
       const HKEY host_key = t.OpenHostKey(k64, "App");
       // The null path needs the export's own null test, because FitsTheAnsiCalls accepts a null
       // text.
       for (const char* path : {"", static_cast<const char*>(nullptr)}) {
         SCOPED_TRACE(path == nullptr ? "a null path" : "an empty path");
         const LONG result =
             t.Recorded([&] { return t.exports().delete_key(host_key, path); }, std::nullopt);
         EXPECT_EQ(result, ERROR_INVALID_PARAMETER);
         EXPECT_TRUE(t.Calls().empty());
         // Checked after each path, so a deletion is pinned to the path that caused it.
         EXPECT_TRUE(t.KeyExists(k64, "App"));
       }
       t.CloseHostKey(host_key);
     }},
    {"PathsTooLongForTheAnsiCallsAreRefusedBeforeAnyCall",
     [](Tier& t) {
       cases::ExpectTextsTooLongRefused(t, cases::TakesAName::kNo,
                                        [&](HKEY root, const char* key, const char*) {
                                          return t.exports().delete_key(root, key);
                                        });
     }},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(RegDBDelKey_64, ExpectedCallsTest, ::testing::ValuesIn(kScenarios),
                         CaseName());
INSTANTIATE_TEST_SUITE_P(RegDBDelKey_64, StateTest, ::testing::ValuesIn(kStateCases), CaseName());

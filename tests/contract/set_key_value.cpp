// RegDBSetKeyValue_64: the calls it makes, failing each in turn, and what it
// leaves in the registry. Run over the fake and over the shipped DLL.

#include <string>
#include <vector>

#include "tests/contract/hex_texts.h"
#include "tests/support/tier_checks.h"

namespace {

using cases::ExpectThirtyTwoBitKey;
using cases::ExpectThirtyTwoBitValue;
using cases::Set;
using expected::Change;
using expected::Create;
using expected::Flush;
using expected::Step;
using expected::Write;

constexpr View k64 = View::k64;

// The four bytes are "1f" read as hexadecimal, 0x1f or 31, stored lowest byte first. Both number
// scenarios use this list, so the calls must be the same whether or not the key is already there.
std::vector<Step> SetNumber(const std::string& key) {
  return {Create(key.c_str()), Write("Name", REG_DWORD, {0x1f, 0, 0, 0}), Flush(),
          expected::Close()};
}

// Each scenario makes one export call in its first lambda and lists in its second the platform
// calls that must come of it, built from the key the test passes in.
const expected::Scenario kScenarios[] = {
    {"Text", expected::Arrangement::kNothing, Change::kValueWritten,
     [](const ExportPointers& e, HKEY root, const char* key) {
       return e.set_key_value(root, key, "Name", 1, "text");
     },
     [](const std::string& key) -> std::vector<Step> {
       return expected::SetText(key.c_str(), "Name", "text").steps;
     }},
    {"Number", expected::Arrangement::kNothing, Change::kValueWritten,
     [](const ExportPointers& e, HKEY root, const char* key) {
       return e.set_key_value(root, key, "Name", 4, "1f");
     },
     SetNumber},
    {"NumberBelowAKeyThatExists", expected::Arrangement::kLeaf, Change::kValueWritten,
     [](const ExportPointers& e, HKEY root, const char* key) {
       return e.set_key_value(root, key, "Name", 4, "1f");
     },
     SetNumber},
    {"OtherType", expected::Arrangement::kNothing, Change::kKeyCreated,
     [](const ExportPointers& e, HKEY root, const char* key) {
       return e.set_key_value(root, key, "Name", 2, "1f");
     },
     [](const std::string& key) -> std::vector<Step> {
       // Type 2 is neither text (1) nor number (4), so no write stands between create and flush.
       // The handle must still be flushed and closed, and the key stays behind without a value.
       return {Create(key.c_str()), Flush(), expected::Close()};
     }},
};

const StateCase kStateCases[] = {
    {"TextLandsInTheSixtyFourBitView",
     [](Tier& t) {
       EXPECT_EQ(Set(t, "App", "Path", 1, "C:\\Program Files\\App"), 0);
       EXPECT_EQ(t.GetValue(k64, "App", "Path"), TextValue("C:\\Program Files\\App"));
       ExpectThirtyTwoBitValue(t, "App", "Path", std::nullopt);
       ExpectThirtyTwoBitKey(t, "App", false);
     }},
    {"EveryTextOfTheHexTableIsReadAsItsNumber",
     [](Tier& t) {
       const std::vector<HexText> texts = AllHexTexts();
       for (std::size_t i = 0; i < texts.size(); ++i) {
         SCOPED_TRACE("the text " + ::testing::PrintToString(texts[i]));
         const std::string name = "n" + std::to_string(i);
         ASSERT_EQ(Set(t, "Numbers", name.c_str(), 4, texts[i].text.c_str()), 0);
         EXPECT_EQ(t.GetValue(k64, "Numbers", name.c_str()), NumberValue(texts[i].number));
         if (cases::Failed()) return;
       }
       ExpectThirtyTwoBitKey(t, "Numbers", false);
     }},
    {"ANumberBelowAKeyThatExistsInBothViewsLandsInTheSixtyFourBitOne",
     [](Tier& t) {
       cases::ArrangeBothViews(t);
       EXPECT_EQ(Set(t, "App", "Count", 4, "2a"), 0);
       EXPECT_EQ(t.GetValue(k64, "App", "Count"), NumberValue(0x2a));
       EXPECT_EQ(t.GetValue(k64, "App", "Kept"), TextValue("v"));
       EXPECT_TRUE(t.KeyExists(k64, "App\\Leaf"));
       ExpectThirtyTwoBitValue(t, "App", "Count", std::nullopt);
       ExpectThirtyTwoBitValue(t, "App", "Kept", TextValue("v"));
     }},
    {"EmptyTextIsTheNulAlone",
     [](Tier& t) {
       EXPECT_EQ(Set(t, "App", "Empty", 1, ""), 0);
       // An empty text must still leave a value: a missing one would read back as nullopt, which
       // is not equal to TextValue("").
       EXPECT_EQ(t.GetValue(k64, "App", "Empty"), TextValue(""));
     }},
    {"AWriteReplacesTheValueAndKeepsTheOthers",
     [](Tier& t) {
       t.SetValue(k64, "App", "Version", TextValue("1"));
       t.SetValue(k64, "App", "Other", NumberValue(7));
       // The name differs from the arranged one in case alone and the type changes from text to
       // number. Both must end in the same value being replaced, not in a second one beside it.
       EXPECT_EQ(Set(t, "App", "VERSION", 4, "2"), 0);
       EXPECT_EQ(t.GetValue(k64, "App", "Version"), NumberValue(2));
       EXPECT_EQ(t.GetValue(k64, "App", "Other"), NumberValue(7));
     }},
    {"ANullValueNameIsTheKeysDefaultValue",
     [](Tier& t) {
       t.SetValue(k64, "App", "Kept", TextValue("k"));
       EXPECT_EQ(Set(t, "App", nullptr, 1, "default"), 0);
       EXPECT_EQ(t.GetValue(k64, "App", ""), TextValue("default"));
       EXPECT_EQ(cases::DeleteValue(t, "App", nullptr), 0);
       EXPECT_EQ(t.GetValue(k64, "App", ""), std::nullopt);
       EXPECT_EQ(t.GetValue(k64, "App", "Kept"), TextValue("k"));
     }},
    {"ANullValueGivesOneAndCreatesNothing",
     [](Tier& t) {
       for (LONG type : {1, 4, 2}) {
         SCOPED_TRACE("type " + std::to_string(type));
         EXPECT_EQ(Set(t, "App", "Name", type, nullptr), 1);
         EXPECT_TRUE(t.Calls().empty());
         if (cases::Failed()) return;
       }
       EXPECT_FALSE(t.KeyExists(k64, "App"));
       ExpectThirtyTwoBitKey(t, "App", false);
     }},
    {"OtherTypesOnlyCreateTheKey",
     [](Tier& t) {
       for (LONG type : {0, 2, 3, 5, 7, 11, -1, -4}) {
         SCOPED_TRACE("type " + std::to_string(type));
         const std::string key = "Type" + std::to_string(type);
         EXPECT_EQ(Set(t, key, "Name", type, "1f"), 0);
         EXPECT_TRUE(t.KeyExists(k64, key));
         EXPECT_EQ(t.GetValue(k64, key, "Name"), std::nullopt);
         if (cases::Failed()) return;
       }
     }},
    {"TextsTooLongForTheAnsiCallsAreRefusedBeforeAnyCall",
     [](Tier& t) {
       cases::ExpectTextsTooLongRefused(
           t, cases::TakesAName::kYes, [&](HKEY root, const char* key, const char* name) {
             return t.exports().set_key_value(root, key, name, 1, "new");
           });
     }},
    // Only paths and names are bounded: the data's size is counted in 32 bits.
    {"AValueLongerThanAnyPathIsWrittenWhole",
     [](Tier& t) {
       // 70000 is past 65535: a length kept in 16 bits would shrink to 4464 and the value would
       // come back cut.
       const std::string text(70000, 'v');
       EXPECT_EQ(Set(t, "App", "Long", 1, text.c_str()), 0);
       EXPECT_EQ(t.GetValue(k64, "App", "Long"), TextValue(text));
     }},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(RegDBSetKeyValue_64, ExpectedCallsTest, ::testing::ValuesIn(kScenarios),
                         CaseName());
INSTANTIATE_TEST_SUITE_P(RegDBSetKeyValue_64, StateTest, ::testing::ValuesIn(kStateCases),
                         CaseName());

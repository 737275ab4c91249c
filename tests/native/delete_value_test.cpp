/*
 * Checks RegDeleteValue_64 by its returned code, the values left in each view and the calls it
 * made. The fixture puts Gone in both views and Kept beside it in the 64-bit view, so a delete in
 * the wrong view, or of too much, shows. A run that opens its key makes four calls in order: open,
 * delete, flush, close. A missing value counts as success, while a missing key gives the open's
 * code and ends the run there.
 */
#include "operations/exports.h"
#include "tests/native/registry_test.h"

namespace {

using fake::Function;
using fake::Value;

class DeleteValueTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    registry.SetValue(k64, hklm, "Software\\App", "Gone", NumberValue(1));
    registry.SetValue(k64, hklm, "Software\\App", "Kept", NumberValue(2));
    registry.SetValue(k32, hklm, "Software\\App", "Gone", NumberValue(3));
  }
};

TEST_F(DeleteValueTest, DeletesFromTheSixtyFourBitViewOnly) {
  EXPECT_EQ(RegDeleteValue_64(hklm, "Software\\App", "Gone"), 0);

  EXPECT_EQ(registry.GetValue(k64, hklm, "Software\\App", "Gone"), std::nullopt);
  EXPECT_TRUE(registry.GetValue(k64, hklm, "Software\\App", "Kept"));
  EXPECT_TRUE(registry.GetValue(k32, hklm, "Software\\App", "Gone"));
  ExpectRulesKept();
}

TEST_F(DeleteValueTest, OpensWithFullAccessAndDeletesThroughTheHandle) {
  ASSERT_EQ(RegDeleteValue_64(hklm, "Software\\App", "Gone"), 0);

  const auto& calls = registry.Calls();
  // An ASSERT, because the lines below index calls 0 to 3.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].function, Function::RegOpenKeyExA);
  EXPECT_EQ(calls[0].key, hklm);
  EXPECT_EQ(calls[0].text, "Software\\App");
  EXPECT_EQ(calls[0].reserved, 0u);
  EXPECT_EQ(calls[0].access, 0x000F013Fu);
  EXPECT_EQ(calls[1].function, Function::RegDeleteValueA);
  // The delete must use the very handle the open gave back, not the root.
  EXPECT_EQ(calls[1].key, calls[0].obtained);
  EXPECT_EQ(calls[1].text, "Gone");
  EXPECT_EQ(calls[2].function, Function::RegFlushKey);
  EXPECT_EQ(calls[3].function, Function::RegCloseKey);
}

TEST_F(DeleteValueTest, AMissingValueIsNotAnErrorTwiceOver) {
  // The first call removes the value, the second finds it gone, and the third names one that never
  // was. All give 0.
  EXPECT_EQ(RegDeleteValue_64(hklm, "Software\\App", "Gone"), 0);
  EXPECT_EQ(RegDeleteValue_64(hklm, "Software\\App", "Gone"), 0);
  EXPECT_EQ(RegDeleteValue_64(hklm, "Software\\App", "NeverThere"), 0);
  ExpectRulesKept();
}

TEST_F(DeleteValueTest, AMissingKeyGivesTheOpenCodeAndCreatesNothing) {
  const std::size_t keys = registry.KeyCount();

  EXPECT_EQ(RegDeleteValue_64(hklm, "Software\\Missing", "Gone"), ERROR_FILE_NOT_FOUND);

  // The one call is the failed open: with no handle there is nothing to flush or close.
  EXPECT_EQ(registry.Calls().size(), 1u);
  EXPECT_EQ(registry.KeyCount(), keys);
  ExpectRulesKept();
}

TEST_F(DeleteValueTest, AKeyOnlyInTheThirtyTwoBitViewIsNotFound) {
  // The key exists, but in the other view, so the open must report it as not found and leave the
  // value alone.
  registry.SetValue(k32, hklm, "Software\\Only32", "Gone", TextValue(""));

  EXPECT_EQ(RegDeleteValue_64(hklm, "Software\\Only32", "Gone"), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(registry.GetValue(k32, hklm, "Software\\Only32", "Gone"));
}

TEST_F(DeleteValueTest, ARefusedDeleteIsReturnedAfterFlushAndClose) {
  // Call 0 is the open, so 1 is the delete. Its failure must not skip the flush and the close.
  registry.FailCall(1, ERROR_ACCESS_DENIED);

  EXPECT_EQ(RegDeleteValue_64(hklm, "Software\\App", "Gone"), ERROR_ACCESS_DENIED);

  EXPECT_TRUE(registry.GetValue(k64, hklm, "Software\\App", "Gone"));
  EXPECT_EQ(CountOf(Function::RegFlushKey), 1u);
  EXPECT_EQ(CountOf(Function::RegCloseKey), 1u);
  ExpectRulesKept();
}

TEST_F(DeleteValueTest, NullValueNameDeletesTheDefaultValue) {
  // The registry keeps a key's default value under the empty name, and a null name means the same
  // value.
  registry.SetValue(k64, hklm, "Software\\App", "", TextValue("d"));

  EXPECT_EQ(RegDeleteValue_64(hklm, "Software\\App", nullptr), 0);

  EXPECT_EQ(registry.GetValue(k64, hklm, "Software\\App", ""), std::nullopt);
  EXPECT_TRUE(registry.GetValue(k64, hklm, "Software\\App", "Kept"));
}

}  // namespace

/*
 * Checks RegDBSetKeyValue_64 by its result, by what is left in the registry and by the platform
 * calls it made. Most tests call the export and read back through the fixture's registry, naming
 * the view, so a write to the wrong view would show. A successful write makes four calls in order:
 * create, set, flush, close. FailCall picks one of them by its index from 0, and a parameterized
 * suite covers type codes that write nothing.
 */
#include <string>
#include <vector>

#include "operations/exports.h"
#include "tests/native/registry_test.h"

namespace {

using fake::Function;
using fake::Value;

using SetKeyValueTest = RegistryTest;

TEST_F(SetKeyValueTest, WritesTextIntoTheSixtyFourBitViewOnly) {
  EXPECT_EQ(RegDBSetKeyValue_64(hklm, "Software\\Vendor\\App", "Path", 1, "C:\\App"), 0);

  EXPECT_EQ(registry.GetValue(k64, hklm, "Software\\Vendor\\App", "Path"), TextValue("C:\\App"));
  // Asking for the topmost component is enough: had any part of the path been created in the
  // 32-bit view, Software would exist there.
  EXPECT_FALSE(registry.KeyExists(k32, hklm, "Software"));
  ExpectRulesKept();
}

TEST_F(SetKeyValueTest, EmptyTextIsTheNulAlone) {
  EXPECT_EQ(RegDBSetKeyValue_64(hklm, "Software\\App", "Empty", 1, ""), 0);

  EXPECT_EQ(registry.GetValue(k64, hklm, "Software\\App", "Empty"), (TextValue("")));
}

TEST_F(SetKeyValueTest, WritesANumberReadAsHexadecimal) {
  // The text is read in base 16, so "10" is 1 * 16 + 0 = 16. "-1" wraps to all 32 bits set, and
  // "zz", which has no hexadecimal digit, is stored as 0 and still reported as success.
  EXPECT_EQ(RegDBSetKeyValue_64(hklm, "Software\\App", "Count", 4, "10"), 0);
  EXPECT_EQ(RegDBSetKeyValue_64(hklm, "Software\\App", "Mask", 4, "-1"), 0);
  EXPECT_EQ(RegDBSetKeyValue_64(hklm, "Software\\App", "None", 4, "zz"), 0);

  EXPECT_EQ(registry.GetValue(k64, hklm, "Software\\App", "Count"), NumberValue(16));
  EXPECT_EQ(registry.GetValue(k64, hklm, "Software\\App", "Mask"), NumberValue(0xFFFFFFFF));
  EXPECT_EQ(registry.GetValue(k64, hklm, "Software\\App", "None"), NumberValue(0));
  ExpectRulesKept();
}

TEST_F(SetKeyValueTest, ReplacesAnExistingValueAndKeepsTheOthers) {
  registry.SetValue(k64, hklm, "Software\\App", "Version", TextValue("1"));
  registry.SetValue(k64, hklm, "Software\\App", "Other", NumberValue(7));

  // The stored value was text and the new one is a number, so type and data must both change.
  EXPECT_EQ(RegDBSetKeyValue_64(hklm, "Software\\App", "Version", 4, "2"), 0);

  EXPECT_EQ(registry.GetValue(k64, hklm, "Software\\App", "Version"), NumberValue(2));
  EXPECT_EQ(registry.GetValue(k64, hklm, "Software\\App", "Other"), NumberValue(7));
}

TEST_F(SetKeyValueTest, NullValueNameWritesTheDefaultValue) {
  EXPECT_EQ(RegDBSetKeyValue_64(hklm, "Software\\App", nullptr, 1, "default"), 0);

  EXPECT_EQ(registry.GetValue(k64, hklm, "Software\\App", ""), TextValue("default"));
}

TEST_F(SetKeyValueTest, PassesTheDocumentedArguments) {
  ASSERT_EQ(RegDBSetKeyValue_64(hklm, "Software\\App", "Name", 1, "abc"), 0);

  const auto& calls = registry.Calls();
  ASSERT_EQ(calls.size(), 4u);
  const fake::Call& create = calls[0];
  EXPECT_EQ(create.function, Function::RegCreateKeyExA);
  EXPECT_EQ(create.key, hklm);
  EXPECT_EQ(create.text, "Software\\App");
  EXPECT_EQ(create.reserved, 0u);
  EXPECT_FALSE(create.class_given);
  EXPECT_FALSE(create.security_given);
  EXPECT_TRUE(create.disposition_given);
  EXPECT_EQ(create.disposition_preset, 0u);
  EXPECT_EQ(create.access, 0x000F013Fu);

  const fake::Call& write = calls[1];
  EXPECT_EQ(write.function, Function::RegSetValueExA);
  // The write must go through the handle the create gave out, not through the root.
  EXPECT_EQ(write.key, create.obtained);
  EXPECT_EQ(write.text, "Name");
  EXPECT_EQ(write.reserved, 0u);
  EXPECT_EQ(write.type, REG_SZ);
  // Three characters and the terminating NUL.
  EXPECT_EQ(write.size, 4u);

  EXPECT_EQ(calls[2].function, Function::RegFlushKey);
  EXPECT_EQ(calls[3].function, Function::RegCloseKey);
  EXPECT_EQ(calls[3].key, create.obtained);
}

TEST_F(SetKeyValueTest, NullValueReturnsOneBeforeAnyCall) {
  EXPECT_EQ(RegDBSetKeyValue_64(hklm, "Software\\App", "Name", 1, nullptr), 1);
  EXPECT_EQ(RegDBSetKeyValue_64(hklm, "Software\\App", "Name", 4, nullptr), 1);
  // With a value given, type 2 returns 0, so getting 1 here shows that null is checked whatever
  // the type.
  EXPECT_EQ(RegDBSetKeyValue_64(hklm, "Software\\App", "Name", 2, nullptr), 1);

  EXPECT_TRUE(registry.Calls().empty());
  EXPECT_EQ(registry.KeyCount(), 0u);
}

class OtherTypeTest : public RegistryTest, public ::testing::WithParamInterface<LONG> {};

TEST_P(OtherTypeTest, OnlyEnsuresTheKey) {
  EXPECT_EQ(RegDBSetKeyValue_64(hklm, "Software\\App", "Name", GetParam(), "1f"), 0);

  EXPECT_TRUE(registry.KeyExists(k64, hklm, "Software\\App"));
  EXPECT_EQ(registry.GetValue(k64, hklm, "Software\\App", "Name"), std::nullopt);
  EXPECT_EQ(CountOf(Function::RegSetValueExA), 0u);
  ExpectRulesKept();
}

// 1 and 4 are left out because they write a value; -1 and -4 show that the sign is not dropped
// before the type is compared.
INSTANTIATE_TEST_SUITE_P(Types, OtherTypeTest, ::testing::Values(0, 2, 3, 5, 7, 11, -1, -4));

TEST_F(SetKeyValueTest, CreateFailureIsReturnedAndEndsTheCall) {
  // Index 0 is the create. It gives out no handle, so there is nothing to flush or close and one
  // call is all that may be recorded.
  registry.FailCall(0, ERROR_ACCESS_DENIED);

  EXPECT_EQ(RegDBSetKeyValue_64(hklm, "Software\\App", "Name", 1, "x"), ERROR_ACCESS_DENIED);

  EXPECT_EQ(registry.Calls().size(), 1u);
  EXPECT_EQ(registry.KeyCount(), 0u);
  ExpectRulesKept();
}

TEST_F(SetKeyValueTest, RefusedWriteIsReturnedAfterFlushAndClose) {
  // Index 1 is the write, made after the create succeeded. The handle must still be flushed and
  // closed, and the success of those two calls must not replace the write's error code.
  registry.FailCall(1, ERROR_ACCESS_DENIED);

  EXPECT_EQ(RegDBSetKeyValue_64(hklm, "Software\\App", "Name", 4, "1"), ERROR_ACCESS_DENIED);

  EXPECT_EQ(registry.GetValue(k64, hklm, "Software\\App", "Name"), std::nullopt);
  EXPECT_EQ(CountOf(Function::RegFlushKey), 1u);
  EXPECT_EQ(CountOf(Function::RegCloseKey), 1u);
  ExpectRulesKept();
}

TEST_F(SetKeyValueTest, TheHostsRootKeyIsPassedOnAndNeverClosed) {
  HKEY host_key = nullptr;
  ASSERT_EQ(platform::RegCreateKeyExA(hklm, "Software", 0, nullptr, 0, 0x000F013F, nullptr,
                                      &host_key, nullptr),
            0);
  // Drops the create made just above, so that front() below is the export's own first call.
  registry.ClearCalls();

  EXPECT_EQ(RegDBSetKeyValue_64(host_key, "Vendor", "Name", 1, "v"), 0);

  EXPECT_EQ(registry.Calls().front().key, host_key);
  EXPECT_EQ(registry.GetValue(k64, hklm, "Software\\Vendor", "Name"), TextValue("v"));
  EXPECT_EQ(registry.OpenHandleCount(), 1u);  // the host's own, still open
  ASSERT_EQ(platform::RegCloseKey(host_key), 0);
}

TEST_F(SetKeyValueTest, AnInvalidRootGivesThePlatformsCode) {
  const HKEY not_a_key = reinterpret_cast<HKEY>(std::uintptr_t{0x1234});

  EXPECT_EQ(RegDBSetKeyValue_64(not_a_key, "Software\\App", "Name", 1, "x"), ERROR_INVALID_HANDLE);
  ExpectRulesKept();
}

}  // namespace

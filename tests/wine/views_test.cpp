// The shipped DLL in a 32-bit process: what it writes must be in the 64-bit
// view, exactly as given, whatever root the host passes.

#include <string>

#include "harness/quorvane_module.h"
#include "tests/wine/registry_views.h"

namespace {

struct RootCase {
  const char* name;
  HKEY root;
  bool redirected;  // whether a 32-bit process sees another key here by default
};
// GoogleTest finds this by argument-dependent lookup and prints the root's name in failures
// instead of the struct's bytes.
void PrintTo(const RootCase& c, std::ostream* out) { *out << c.name; }

class RootViewTest : public OwnKeyTest, public ::testing::WithParamInterface<RootCase> {
 protected:
  // The value is in the 64-bit view; where the root is redirected it is
  // absent from the 32-bit view and from the process's own. 32-bit Windows
  // redirects nothing.
  void ExpectOnlyInTheSixtyFourBitView(const char* name, const RegistryValue& expected) {
    const HKEY root = GetParam().root;
    EXPECT_EQ(ReadValue(root, TestKeyPath("App"), name, KEY_WOW64_64KEY), expected);
    // With a redirected root and two views, absence is checked on the whole test key, not just on
    // App, so an empty key created in the wrong view fails too. Otherwise the process's default
    // view has to show the same value.
    if (GetParam().redirected && RegistryViews() == 2) {
      EXPECT_FALSE(KeyExists(root, TestKeyPath(), KEY_WOW64_32KEY));
      EXPECT_FALSE(KeyExists(root, TestKeyPath(), 0));
    } else {
      EXPECT_EQ(ReadValue(root, TestKeyPath("App"), name, 0), expected);
    }
  }
};

TEST_P(RootViewTest, TextLandsInTheSixtyFourBitView) {
  const std::string text = "C:\\Program Files\\Vendor App";
  ASSERT_EQ(Quorvane().exports.set_key_value(GetParam().root, TestKeyPath("App").c_str(), "Path", 1,
                                             text.c_str()),
            0);

  ExpectOnlyInTheSixtyFourBitView("Path", TextValue(text));
}

TEST_P(RootViewTest, NumberLandsInTheSixtyFourBitView) {
  // Type 4 is REG_DWORD, and its text is read as hexadecimal: 1f is 1 * 16 + 15 = 31.
  ASSERT_EQ(Quorvane().exports.set_key_value(GetParam().root, TestKeyPath("App").c_str(), "Count",
                                             4, "1f"),
            0);

  ExpectOnlyInTheSixtyFourBitView("Count", NumberValue(31));
}

TEST_P(RootViewTest, EmptyTextIsOneByte) {
  // An empty string must still create the value: ReadValue() gives nullopt for a missing one,
  // which would not equal the expected value.
  ASSERT_EQ(
      Quorvane().exports.set_key_value(GetParam().root, TestKeyPath("App").c_str(), "Empty", 1, ""),
      0);

  ExpectOnlyInTheSixtyFourBitView("Empty", TextValue(""));
}

// Two roots times three tests make six runs, named by root, as in
// Roots/RootViewTest.EmptyTextIsOneByte/LocalMachine.
INSTANTIATE_TEST_SUITE_P(Roots, RootViewTest,
                         ::testing::Values(RootCase{"LocalMachine", HKEY_LOCAL_MACHINE, true},
                                           RootCase{"CurrentUser", HKEY_CURRENT_USER, false}),
                         [](const auto& info) { return std::string(info.param.name); });

using OpenedRootTest = OwnKeyTest;

// Passes a key the test opened itself instead of a predefined root, the same handle through all
// four calls.
TEST_F(OpenedRootTest, TheHostsKeyStaysOpenAndUsableAfterEveryCall) {
  HKEY root = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, TestKeyPath().c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &root, nullptr),
            0);
  // A query on a closed handle fails, so this shows whether the DLL closed the host's key.
  const auto still_usable = [&] {
    DWORD subkeys = 0;
    return RegQueryInfoKeyA(root, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  };
  const ExportPointers& q = Quorvane().exports;

  EXPECT_EQ(q.set_key_value(root, "Sub", "Text", 1, "t"), 0);
  EXPECT_TRUE(still_usable());
  EXPECT_EQ(q.set_key_value(root, "Sub", "Number", 4, "ff"), 0);
  EXPECT_TRUE(still_usable());
  // Reads by full path from HKEY_LOCAL_MACHINE, so the check does not depend on the handle under
  // test.
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, TestKeyPath("Sub"), "Text", KEY_WOW64_64KEY),
            TextValue("t"));
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, TestKeyPath("Sub"), "Number", KEY_WOW64_64KEY),
            NumberValue(255));
  EXPECT_EQ(q.delete_value(root, "Sub", "Text"), 0);
  EXPECT_TRUE(still_usable());
  // Number is still in Sub here, so the key has to go while it holds a value.
  EXPECT_EQ(q.delete_key(root, "Sub"), 0);
  EXPECT_TRUE(still_usable());
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, TestKeyPath("Sub"), KEY_WOW64_64KEY));

  EXPECT_EQ(RegCloseKey(root), ERROR_SUCCESS);
}

}  // namespace

// Input at the edges, on the shipped DLL: missing values and names, other
// types, bytes of 0x80 and above, large values, and handles that are no key.

#include <string>
#include <vector>

#include "tests/wine/quorvane_module.h"
#include "tests/wine/registry_views.h"

namespace {

const HKEY kLocalMachine = HKEY_LOCAL_MACHINE;

class EdgesTest : public RegistryTest {
 protected:
  const QuorvaneExports& q = Quorvane();
};

TEST_F(EdgesTest, ANullValueGivesOneAndCreatesNothing) {
  for (LONG type : {1, 4, 2}) {
    EXPECT_EQ(q.set_key_value(kLocalMachine, KeyPath("App").c_str(), "Name", type, nullptr), 1);
  }
  EXPECT_FALSE(KeyExists(kLocalMachine, KeyPath(), KEY_WOW64_64KEY));
  EXPECT_FALSE(KeyExists(kLocalMachine, KeyPath(), KEY_WOW64_32KEY));
}

TEST_F(EdgesTest, OtherTypesCreateTheKeyAndWriteNothing) {
  for (LONG type : {0, 2, 3}) {
    const std::string key = KeyPath("Type" + std::to_string(type));
    EXPECT_EQ(q.set_key_value(kLocalMachine, key.c_str(), "Name", type, "1"), 0);
    EXPECT_TRUE(KeyExists(kLocalMachine, key, KEY_WOW64_64KEY)) << type;
    EXPECT_EQ(ValueCount(kLocalMachine, key, KEY_WOW64_64KEY), 0u) << type;
  }
}

TEST_F(EdgesTest, ANullValueNameIsTheKeysDefaultValue) {
  ASSERT_EQ(q.set_key_value(kLocalMachine, KeyPath("App").c_str(), nullptr, 1, "default"), 0);
  EXPECT_EQ(ReadValue(kLocalMachine, KeyPath("App"), "", KEY_WOW64_64KEY), TextValue("default"));

  EXPECT_EQ(q.delete_value(kLocalMachine, KeyPath("App").c_str(), nullptr), 0);
  EXPECT_EQ(ReadValue(kLocalMachine, KeyPath("App"), "", KEY_WOW64_64KEY), std::nullopt);
}

TEST_F(EdgesTest, BytesAboveAsciiRoundTripUnchanged) {
  const std::string leaf = "Caf\xe9 \xc4\xd6\xdc \x80";
  const std::string name = "N\xe4me \xfc";
  const std::string text = "\xe9t\xe9 \xa9 \x80 \xff";
  ASSERT_EQ(q.set_key_value(kLocalMachine, KeyPath(leaf).c_str(), name.c_str(), 1, text.c_str()),
            0);

  // The names as the registry stores them, not as a case-blind open finds them.
  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKeyExA(kLocalMachine, KeyPath().c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &parent),
            0);
  char found[256];
  DWORD found_size = sizeof found;
  ASSERT_EQ(RegEnumKeyExA(parent, 0, found, &found_size, nullptr, nullptr, nullptr, nullptr), 0);
  RegCloseKey(parent);
  EXPECT_EQ(std::string(found, found_size), leaf);

  HKEY key = nullptr;
  ASSERT_EQ(
      RegOpenKeyExA(kLocalMachine, KeyPath(leaf).c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key), 0);
  DWORD name_size = sizeof found;
  ASSERT_EQ(RegEnumValueA(key, 0, found, &name_size, nullptr, nullptr, nullptr, nullptr), 0);
  RegCloseKey(key);
  EXPECT_EQ(std::string(found, name_size), name);

  EXPECT_EQ(ReadValue(kLocalMachine, KeyPath(leaf), name.c_str(), KEY_WOW64_64KEY),
            TextValue(text));
}

TEST_F(EdgesTest, AMebibyteOfTextIsWrittenIntact) {
  std::string text(1 << 20, ' ');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('!' + i % 90);

  ASSERT_EQ(q.set_key_value(kLocalMachine, KeyPath("Big").c_str(), "Text", 1, text.c_str()), 0);

  EXPECT_EQ(ReadValue(kLocalMachine, KeyPath("Big"), "Text", KEY_WOW64_64KEY), TextValue(text));
}

TEST_F(EdgesTest, AHandleThatIsNoKeyGivesACodeAndNoCrash) {
  const HKEY not_a_key = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234567c));

  EXPECT_EQ(q.set_key_value(not_a_key, "App", "Name", 1, "x"), ERROR_INVALID_HANDLE);
  EXPECT_EQ(q.delete_value(not_a_key, "App", "Name"), ERROR_INVALID_HANDLE);
  EXPECT_EQ(q.delete_key(not_a_key, "App"), -1);
}

TEST_F(EdgesTest, ANullKeyPathMeansTheRootItself) {
  HKEY root = nullptr;
  ASSERT_EQ(RegCreateKeyExA(kLocalMachine, KeyPath("Root").c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &root, nullptr),
            0);

  EXPECT_EQ(q.set_key_value(root, nullptr, "Name", 1, "x"), 0);
  EXPECT_EQ(ReadValue(kLocalMachine, KeyPath("Root"), "Name", KEY_WOW64_64KEY), TextValue("x"));
  EXPECT_EQ(q.delete_value(root, nullptr, "Name"), 0);
  EXPECT_EQ(ReadValue(kLocalMachine, KeyPath("Root"), "Name", KEY_WOW64_64KEY), std::nullopt);
  // The system will not delete a key named by no path; its code comes back.
  EXPECT_EQ(q.delete_key(root, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(KeyExists(kLocalMachine, KeyPath("Root"), KEY_WOW64_64KEY));

  EXPECT_EQ(RegCloseKey(root), ERROR_SUCCESS);
}

}  // namespace

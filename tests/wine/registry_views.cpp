/*
 * Reads and prepares registry keys in the view the caller picks, by adding the view flag to the
 * access rights of each open. The readers share OpenForReading() and close the key before they
 * return. A key that cannot be opened, for whatever reason, counts as absent.
 */
#include "tests/wine/registry_views.h"

namespace {

HKEY OpenForReading(HKEY root, const std::string& path, REGSAM view) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return nullptr;
  return key;
}

}  // namespace

bool KeyExists(HKEY root, const std::string& path, REGSAM view) {
  const HKEY key = OpenForReading(root, path, view);
  if (key == nullptr) return false;
  RegCloseKey(key);
  return true;
}

std::optional<RegistryValue> ReadValue(HKEY root, const std::string& path, const char* name,
                                       REGSAM view) {
  const HKEY key = OpenForReading(root, path, view);
  if (key == nullptr) return std::nullopt;
  RegistryValue value;
  DWORD size = 0;
  // With no buffer this call gives just the type and the size in bytes, which the second call
  // needs for its buffer.
  LONG result = RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size);
  if (result == ERROR_SUCCESS) {
    value.data.resize(size);
    result = RegQueryValueExA(key, name, nullptr, &value.type, value.data.data(), &size);
    value.data.resize(size);
  }
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return std::nullopt;
  return value;
}

std::size_t ValueCount(HKEY root, const std::string& path, REGSAM view) {
  const HKEY key = OpenForReading(root, path, view);
  // A missing key and a key without values both give 0; KeyExists() tells them apart.
  if (key == nullptr) return 0;
  DWORD values = 0;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                   nullptr, nullptr, nullptr);
  RegCloseKey(key);
  return values;
}

void CreateKey(HKEY root, const std::string& path, REGSAM view) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS)
      << path;
  RegCloseKey(key);
}

void WriteValue(HKEY root, const std::string& path, const char* name, const RegistryValue& value,
                REGSAM view) {
  HKEY key = nullptr;
  // On failure ASSERT_EQ leaves just this helper, before the null key is used; the calling test
  // goes on.
  ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS)
      << path;
  // EXPECT_EQ rather than ASSERT_EQ, so that a failed write still reaches RegCloseKey().
  EXPECT_EQ(RegSetValueExA(key, name, 0, value.type, value.data.data(),
                           static_cast<DWORD>(value.data.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

void OwnKeyTest::SetUp() { Clear(); }

void OwnKeyTest::TearDown() { Clear(); }

void OwnKeyTest::Clear() const {
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) DeleteTree(root, TestKeyPath(), view);
  }
}

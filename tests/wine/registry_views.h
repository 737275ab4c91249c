#pragma once
// Reading the real registry back through a chosen view, and a key of each
// test's own that is cleared in both views before and after the test.

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "harness/processes.h"
#include "harness/registry_tree.h"
#include "tests/support/registry_value.h"
#include "tests/support/test_key.h"

// view: KEY_WOW64_64KEY, KEY_WOW64_32KEY, or 0 for the process's own.
bool KeyExists(HKEY root, const std::string& path, REGSAM view);
std::optional<RegistryValue> ReadValue(HKEY root, const std::string& path, const char* name,
                                       REGSAM view);
std::size_t ValueCount(HKEY root, const std::string& path, REGSAM view);
// Arranging, with the test's own calls: any failure fails the test.
void CreateKey(HKEY root, const std::string& path, REGSAM view);
void WriteValue(HKEY root, const std::string& path, const char* name, const RegistryValue& value,
                REGSAM view);

// Gives every test its own key, TestKeyPath(), below HKEY_LOCAL_MACHINE
// and HKEY_CURRENT_USER, empty in both views before and after the test,
// pass or fail.
class OwnKeyTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  void Clear() const;
};

/*
 * Names a registry key after the running GoogleTest test; call it only while a test runs, since
 * current_test_info() is null otherwise.
 */
#include "tests/support/test_key.h"

#include <gtest/gtest.h>

std::string TestKeyName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

std::string TestKeyPath(const std::string& sub) {
  const std::string path = std::string(kTestsKeyPath) + "\\" + TestKeyName();
  return sub.empty() ? path : path + "\\" + sub;
}

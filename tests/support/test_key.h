#pragma once
// The key of the running test's own, in either tier: each test works below
// a key no other test uses, so tests may run side by side.

#include <string>

// The key below HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, in each view,
// that holds every test's own.
constexpr char kTestsKeyPath[] = "Software\\QuorvaneTests";
// Its name alone: the key directly below a root that holds the tests' own
// there (HKEY_CLASSES_ROOT, HKEY_USERS, HKEY_CURRENT_CONFIG).
constexpr const char* kTestsKeyName = kTestsKeyPath + sizeof "Software";

// "<suite>.<test>" of the running test, with any '/' made '_'.
std::string TestKeyName();
// "Software\QuorvaneTests\<suite>.<test>", followed by "\" and `sub` if
// `sub` is given.
std::string TestKeyPath(const std::string& sub = std::string());

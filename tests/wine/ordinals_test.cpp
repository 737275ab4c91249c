// The loader's view of Quorvane.dll: three exports, by name and by ordinal.
// The ordinals are checked here and nowhere else.

#include <gtest/gtest.h>
#include <windows.h>

#include "harness/quorvane_module.h"

namespace {

TEST(ExportsTest, EachNameAndItsOrdinalGiveTheSameFunction) {
  const HMODULE module = Quorvane().module;
  const struct {
    const char* name;
    WORD ordinal;
  } exports[] = {{"RegDBDelKey_64", 1}, {"RegDBSetKeyValue_64", 2}, {"RegDeleteValue_64", 3}};
  for (const auto& expected : exports) {
    const FARPROC by_name = GetProcAddress(module, expected.name);
    EXPECT_NE(by_name, nullptr) << expected.name;
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(expected.ordinal)), by_name) << expected.name;
  }
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(4)), nullptr);
  // Undecorated: no cdecl underscore, no stdcall suffix.
  EXPECT_EQ(GetProcAddress(module, "_RegDBDelKey_64"), nullptr);
  EXPECT_EQ(GetProcAddress(module, "RegDBDelKey_64@8"), nullptr);
}

}  // namespace

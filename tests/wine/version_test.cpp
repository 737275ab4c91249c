// The version resource as installers read it: through the Windows version
// API, on the shipped file, the way a setup decides whether to replace an
// older copy. Where it sits in the resource tree, in which language, is
// checked on the file itself (tests/binary).

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "harness/quorvane_module.h"

namespace {

class VersionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char path[MAX_PATH];
    ASSERT_NE(GetModuleFileNameA(Quorvane().module, path, sizeof path), 0u);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    ASSERT_NE(size, 0u) << "no version resource, error " << GetLastError();
    info_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, info_.data()));
  }

  // The block at `sub_block`, or null; its length in `length`.
  void* Query(const char* sub_block, UINT& length) {
    void* found = nullptr;
    length = 0;
    if (!VerQueryValueA(info_.data(), sub_block, &found, &length)) return nullptr;
    return found;
  }

  std::vector<BYTE> info_;
};

TEST_F(VersionTest, TheFixedPartGivesTheVersionAndKind) {
  UINT length = 0;
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(Query("\\", length));
  ASSERT_NE(fixed, nullptr);
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const DWORD high = MAKELONG(QUORVANE_VERSION_MINOR, QUORVANE_VERSION_MAJOR);
  const DWORD low = MAKELONG(QUORVANE_VERSION_TWEAK, QUORVANE_VERSION_PATCH);
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
  EXPECT_EQ(fixed->dwFileSubtype, static_cast<DWORD>(VFT2_UNKNOWN));
}

TEST_F(VersionTest, EachStringReadsBackExactly) {
  const struct {
    const char* name;
    const char* value;
  } strings[] = {
      {"Comments", ""},
      {"CompanyName", "Quorvane Project"},
      {"FileDescription", "Quorvane"},
      {"FileVersion", QUORVANE_VERSION},
      {"InternalName", "Quorvane"},
      {"LegalCopyright", "Copyright (C) 2026 Quorvane Project"},
      {"LegalTrademarks", ""},
      {"OriginalFilename", "Quorvane.dll"},
      {"PrivateBuild", ""},
      {"ProductName", "  Quorvane"},
      {"ProductVersion", QUORVANE_VERSION},
      {"SpecialBuild", ""},
  };
  for (const auto& expected : strings) {
    const std::string block = std::string("\\StringFileInfo\\040404b0\\") + expected.name;
    UINT length = 0;
    const auto* value = static_cast<const char*>(Query(block.c_str(), length));
    ASSERT_NE(value, nullptr) << expected.name;
    EXPECT_EQ(std::string(value), expected.value) << expected.name;
  }
}

}  // namespace

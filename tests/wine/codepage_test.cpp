// Text in the process's ANSI code page, through the shipped DLL: a key
// path, a value name and a text of that code page's own characters, with
// double-byte characters whose second byte is 0x5C, the backslash byte;
// and in UTF-8, characters that no legacy code page holds. The code page is
// the system's (GetACP), and one without a case here is skipped.
//   quorvane_wine_codepage_tests [--code-page=N]
// --code-page=N fails the run unless the code page is N: the test suite
// gives it, so that a locale that did not take shows.
// The same source, built with a manifest that declares UTF-8 as the code
// page (Windows 10 1903 and later honour it), is the UTF-8 host.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "harness/quorvane_module.h"
#include "tests/wine/registry_views.h"

namespace {

struct CodePageCase {
  UINT code_page;
  // Two key components, ANSI and as the registry must store them: a
  // character with a 0x5C trail byte in the middle of the first (but in
  // code page 1252) and at the end of the second.
  const char* middle;
  const wchar_t* middle_wide;
  const char* end;
  const wchar_t* end_wide;
  const char* name;
  const wchar_t* name_wide;
  const char* text;
  const wchar_t* text_wide;
};

const CodePageCase kCases[] = {
    // 中許文\成功, 名稱, 測試許功
    {950, "\244\244\263\134\244\345", L"\u4e2d\u8a31\u6587", "\246\250\245\134", L"\u6210\u529f",
     "\246W\272\331", L"\u540d\u7a31", "\264\372\270\325\263\134\245\134",
     L"\u6e2c\u8a66\u8a31\u529f"},
    // 日ソ本\データ表, 名前, 日本語ソ表
    {932, "\223\372\203\134\226{", L"\u65e5\u30bd\u672c", "\203f\201[\203^\225\134",
     L"\u30c7\u30fc\u30bf\u8868", "\226\274\221O", L"\u540d\u524d",
     "\223\372\226{\214\352\203\134\225\134", L"\u65e5\u672c\u8a9e\u30bd\u8868"},
    // 中乗文\测试奬, 名称, 中文乗奬
    {936, "\326\320\201\134\316\304", L"\u4e2d\u4e57\u6587", "\262\342\312\324\212\134",
     L"\u6d4b\u8bd5\u596c", "\303\373\263\306", L"\u540d\u79f0", "\326\320\316\304\201\134\212\134",
     L"\u4e2d\u6587\u4e57\u596c"},
    // Café\Größe, Nämé, Ünïcödé ©
    {1252, "Caf\351", L"Caf\u00e9", "Gr\366\337e", L"Gr\u00f6\u00dfe", "N\344m\351",
     L"N\u00e4m\u00e9", "\334n\357c\366d\351 \251", L"\u00dcn\u00efc\u00f6d\u00e9 \u00a9"},
    // Cyrillic with CJK, and a character outside the Basic Multilingual
    // Plane (a surrogate pair in UTF-16) in each.
    {CP_UTF8, "Приложение 中文", L"Приложение 中文", "Данные😀", L"Данные😀", "名前Имя😀", L"名前Имя😀",
     "Привет, 世界 😀", L"Привет, 世界 😀"},
};

// The subkeys of a key in the 64-bit view, as the registry stores them.
std::vector<std::wstring> Subkeys(const std::wstring& path) {
  std::vector<std::wstring> names;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != 0) {
    return names;
  }
  wchar_t name[512];
  DWORD length = 512;
  for (DWORD i = 0; RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) == 0;
       ++i, length = 512) {
    names.emplace_back(name, length);
  }
  RegCloseKey(key);
  return names;
}

// A value read through the wide API in the 64-bit view: its type and bytes.
struct WideValue {
  LONG result = -1;
  DWORD type = 0;
  std::vector<BYTE> data;
};
WideValue ReadWide(const std::wstring& path, const std::wstring& name) {
  WideValue value;
  HKEY key = nullptr;
  value.result =
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key);
  if (value.result != 0) return value;
  DWORD size = 0;
  value.result = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &size);
  if (value.result == 0) {
    value.data.resize(size);
    value.result =
        RegQueryValueExW(key, name.c_str(), nullptr, &value.type, value.data.data(), &size);
  }
  RegCloseKey(key);
  return value;
}

// The code page this run must have, when the test suite names one.
UINT required_code_page = 0;

#ifndef QUORVANE_MANIFEST_CODE_PAGE
#define QUORVANE_MANIFEST_CODE_PAGE 0
#endif

std::wstring Widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

class CodePageTest : public OwnKeyTest {
 protected:
  void SetUp() override {
    OwnKeyTest::SetUp();
    if (required_code_page != 0) {
      ASSERT_EQ(GetACP(), required_code_page) << "the locale did not give the code page";
    }
    if (QUORVANE_MANIFEST_CODE_PAGE != 0 && GetACP() != QUORVANE_MANIFEST_CODE_PAGE) {
      GTEST_SKIP() << "this Windows ignores the manifest's code page "
                   << QUORVANE_MANIFEST_CODE_PAGE << ": the process has " << GetACP();
    }
    for (const CodePageCase& c : kCases) {
      if (c.code_page == GetACP()) case_ = &c;
    }
    if (case_ == nullptr) {
      GTEST_SKIP() << "code page " << GetACP() << " has no case here: 1252, 932, 936, 950 and "
                   << "65001 have";
    }
  }

  const CodePageCase* case_ = nullptr;
};

TEST_F(CodePageTest, NamesAndTextReachTheRegistryAsTheCodePageMeansThem) {
  const CodePageCase& c = *case_;
  const ExportPointers& q = Quorvane().exports;
  const std::string base = TestKeyPath();
  const std::wstring base_wide = Widened(base);
  const std::string middle = base + "\\" + c.middle;
  const std::string key = middle + "\\" + c.end;
  const std::string number_name = std::string(c.name) + "#";
  const std::wstring middle_wide = base_wide + L"\\" + c.middle_wide;
  const std::wstring key_wide = middle_wide + L"\\" + c.end_wide;

  ASSERT_EQ(q.set_key_value(HKEY_LOCAL_MACHINE, key.c_str(), c.name, 1, c.text), 0);
  ASSERT_EQ(q.set_key_value(HKEY_LOCAL_MACHINE, key.c_str(), number_name.c_str(), 4, "1f"), 0);

  // One key of each name: none split at a trail byte that looks like a
  // backslash.
  EXPECT_EQ(Subkeys(base_wide), std::vector<std::wstring>{c.middle_wide});
  EXPECT_EQ(Subkeys(middle_wide), std::vector<std::wstring>{c.end_wide});
  EXPECT_TRUE(Subkeys(key_wide).empty());

  const std::wstring text_wide = c.text_wide;
  const WideValue text = ReadWide(key_wide, c.name_wide);
  ASSERT_EQ(text.result, 0);
  EXPECT_EQ(text.type, static_cast<DWORD>(REG_SZ));
  const auto* chars = reinterpret_cast<const BYTE*>(text_wide.c_str());
  EXPECT_EQ(text.data, std::vector<BYTE>(chars, chars + (text_wide.size() + 1) * sizeof(wchar_t)));
  const WideValue number = ReadWide(key_wide, std::wstring(c.name_wide) + L"#");
  ASSERT_EQ(number.result, 0);
  EXPECT_EQ(number.type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(number.data, (std::vector<BYTE>{0x1f, 0, 0, 0}));

  EXPECT_EQ(q.delete_value(HKEY_LOCAL_MACHINE, key.c_str(), c.name), 0);
  EXPECT_EQ(ReadWide(key_wide, c.name_wide).result, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ReadWide(key_wide, std::wstring(c.name_wide) + L"#").result, 0);
  EXPECT_EQ(q.delete_key(HKEY_LOCAL_MACHINE, middle.c_str()), ERROR_ACCESS_DENIED);
  EXPECT_EQ(q.delete_key(HKEY_LOCAL_MACHINE, key.c_str()), 0);
  EXPECT_EQ(q.delete_key(HKEY_LOCAL_MACHINE, middle.c_str()), 0);
  EXPECT_TRUE(Subkeys(base_wide).empty());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--code-page=", 12) == 0) {
      required_code_page = static_cast<UINT>(std::atoi(argv[i] + 12));
    } else {
      std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
      return 2;
    }
  }
  return RUN_ALL_TESTS();
}

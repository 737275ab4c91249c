// Input at the edges, on the shipped DLL: bytes of 0x80 and above, and
// large values.

#include <string>
#include <vector>

#include "harness/quorvane_module.h"
#include "tests/wine/registry_views.h"

namespace {

const HKEY kLocalMachine = HKEY_LOCAL_MACHINE;

class EdgesTest : public OwnKeyTest {
 protected:
  const ExportPointers& q = Quorvane().exports;
};

// Whether the process's ANSI code page holds `text` as characters, so that
// the system stores it and gives the same bytes back.
bool HeldByTheCodePage(const std::string& text) {
  wchar_t wide[64];
  const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), wide, 64);
  char back[128];
  BOOL lossy = FALSE;
  const int back_length =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, back, 128, nullptr, &lossy);
  return length > 0 && !lossy && std::string(back, back_length) == text;
}

TEST_F(EdgesTest, BytesAboveAsciiRoundTripUnchanged) {
  const std::string leaf = "Caf\xe9 \xc4\xd6\xdc \x80";
  const std::string name = "N\xe4me \xfc";
  const std::string text = "\xe9t\xe9 \xa9 \x80 \xff";
  for (const std::string& bytes : {leaf, name, text}) {
    if (!HeldByTheCodePage(bytes)) {
      GTEST_SKIP() << "code page " << GetACP() << " holds no characters for these bytes";
    }
  }
  ASSERT_EQ(
      q.set_key_value(kLocalMachine, TestKeyPath(leaf).c_str(), name.c_str(), 1, text.c_str()), 0);

  // The names as the registry stores them, not as a case-blind open finds them.
  HKEY parent = nullptr;
  ASSERT_EQ(
      RegOpenKeyExA(kLocalMachine, TestKeyPath().c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &parent),
      0);
  char found[256];
  DWORD found_size = sizeof found;
  ASSERT_EQ(RegEnumKeyExA(parent, 0, found, &found_size, nullptr, nullptr, nullptr, nullptr), 0);
  RegCloseKey(parent);
  EXPECT_EQ(std::string(found, found_size), leaf);

  HKEY key = nullptr;
  ASSERT_EQ(
      RegOpenKeyExA(kLocalMachine, TestKeyPath(leaf).c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key),
      0);
  DWORD name_size = sizeof found;
  ASSERT_EQ(RegEnumValueA(key, 0, found, &name_size, nullptr, nullptr, nullptr, nullptr), 0);
  RegCloseKey(key);
  EXPECT_EQ(std::string(found, name_size), name);

  EXPECT_EQ(ReadValue(kLocalMachine, TestKeyPath(leaf), name.c_str(), KEY_WOW64_64KEY),
            TextValue(text));
}

TEST_F(EdgesTest, AMebibyteOfTextIsWrittenIntact) {
  std::string text(1 << 20, ' ');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('!' + i % 90);

  ASSERT_EQ(q.set_key_value(kLocalMachine, TestKeyPath("Big").c_str(), "Text", 1, text.c_str()), 0);

  EXPECT_EQ(ReadValue(kLocalMachine, TestKeyPath("Big"), "Text", KEY_WOW64_64KEY), TextValue(text));
}

}  // namespace

#include "operations/hex_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

struct HexCase {
  std::string text;  // may hold any byte, NUL only at the end
  DWORD expected;
};

void PrintTo(const HexCase& c, std::ostream* out) {
  *out << '"';
  for (unsigned char byte : c.text) {
    if (byte >= 0x21 && byte < 0x7f) {
      *out << byte;
    } else {
      *out << "\\x" << std::hex << static_cast<int>(byte) << std::dec;
    }
  }
  *out << '"';
}

class HexTextToDwordTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexTextToDwordTest, ReadsTheNumber) {
  const HexCase& c = GetParam();
  // A buffer of exactly the text and its NUL, so a sanitizer build sees any
  // read past the end.
  auto buffer = std::make_unique<char[]>(c.text.size() + 1);
  std::memcpy(buffer.get(), c.text.c_str(), c.text.size() + 1);
  EXPECT_EQ(HexTextToDword(buffer.get()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(WhiteSpace, HexTextToDwordTest,
                         ::testing::Values(HexCase{"\t1", 1}, HexCase{"\n1", 1}, HexCase{"\v1", 1},
                                           HexCase{"\f1", 1}, HexCase{"\r1", 1}, HexCase{" 1", 1},
                                           HexCase{" \t\n\v\f\r 2a", 0x2a},
                                           // The bytes either side of the set end the number.
                                           HexCase{"\x08"
                                                   "1",
                                                   0},
                                           HexCase{"\x0e"
                                                   "1",
                                                   0},
                                           HexCase{"\x1f"
                                                   "1",
                                                   0},
                                           HexCase{"!1", 0},
                                           HexCase{"\xa0"
                                                   "1",
                                                   0},
                                           HexCase{"\x85"
                                                   "1",
                                                   0},
                                           HexCase{"1 2", 1}));

INSTANTIATE_TEST_SUITE_P(Signs, HexTextToDwordTest,
                         ::testing::Values(HexCase{"+1A", 26}, HexCase{" +1A", 26},
                                           HexCase{"-1", 0xFFFFFFFF}, HexCase{"-10", 0xFFFFFFF0},
                                           HexCase{"-0", 0}, HexCase{"-", 0}, HexCase{"+", 0},
                                           HexCase{"--1", 0}, HexCase{"+-1", 0}, HexCase{"-+1", 0},
                                           HexCase{"++1", 0}, HexCase{"- 1", 0},
                                           HexCase{"-80000000", 0x80000000}));

INSTANTIATE_TEST_SUITE_P(Prefix, HexTextToDwordTest,
                         ::testing::Values(HexCase{"0x1A", 26}, HexCase{"0X1a", 26},
                                           HexCase{"-0x10", 0xFFFFFFF0}, HexCase{"+0x10", 16},
                                           HexCase{"0x", 0}, HexCase{"0X", 0}, HexCase{"0x ", 0},
                                           HexCase{"0x 1", 0}, HexCase{"0xg", 0}, HexCase{"-0x", 0},
                                           HexCase{"0x0x1", 0}, HexCase{"00x1", 0},
                                           HexCase{"x1", 0}, HexCase{"0", 0}, HexCase{"0y1", 0},
                                           HexCase{"0xFFFFFFFF", 0xFFFFFFFF}));

INSTANTIATE_TEST_SUITE_P(Digits, HexTextToDwordTest,
                         ::testing::Values(HexCase{"10", 16}, HexCase{"1f", 31}, HexCase{"1a", 26},
                                           HexCase{"1A", 26}, HexCase{"01234567", 0x01234567},
                                           HexCase{"89abcdef", 0x89ABCDEF},
                                           HexCase{"89ABCDEF", 0x89ABCDEF}, HexCase{"aBcD", 0xABCD},
                                           HexCase{"12G", 18}, HexCase{"12g", 18},
                                           // Each byte next to a digit range ends the number.
                                           HexCase{"7/", 7}, HexCase{"7:", 7}, HexCase{"7@", 7},
                                           HexCase{"7G", 7}, HexCase{"7`", 7}, HexCase{"7g", 7},
                                           HexCase{"", 0}, HexCase{"G1", 0}, HexCase{"z", 0},
                                           HexCase{"1\x80", 1}, HexCase{"1\xe1", 1},
                                           HexCase{"\xff", 0}, HexCase{"\xc1\xb1", 0}));

INSTANTIATE_TEST_SUITE_P(
    Overflow, HexTextToDwordTest,
    ::testing::Values(HexCase{"FFFFFFFF", 0xFFFFFFFF}, HexCase{"10000000", 0x10000000},
                      HexCase{"100000000", 0xFFFFFFFF}, HexCase{"123456789", 0xFFFFFFFF},
                      HexCase{"00000000000000FF", 255}, HexCase{"000000000FFFFFFFF", 0xFFFFFFFF},
                      HexCase{"0000000000000000100000000", 0xFFFFFFFF},
                      HexCase{"FFFFFFFFFFFFFFFFFFFFFFFF", 0xFFFFFFFF},
                      // Saturation happens before the sign.
                      HexCase{"-100000000", 1}, HexCase{"-FFFFFFFF", 1},
                      HexCase{"-123456789abc", 1}, HexCase{"-0000000000FFFFFFFF", 1},
                      HexCase{"-0FFFFFFF", 0xF0000001}));

}  // namespace

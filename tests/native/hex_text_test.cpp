/*
 * Runs HexTextToDword over the contract's tables of hex texts, with a suite for each table, and
 * compares the number read with the one the table gives.
 */
#include "operations/hex_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iomanip>
#include <memory>
#include <string>

#include "tests/contract/hex_texts.h"

namespace {

class HexTextToDwordTest : public ::testing::TestWithParam<HexText> {};

TEST_P(HexTextToDwordTest, ReadsTheNumber) {
  const HexText& c = GetParam();
  // A buffer of exactly the text and its NUL, so a sanitizer build sees any
  // read past the end.
  auto buffer = std::make_unique<char[]>(c.text.size() + 1);
  // The extra byte is the NUL that c_str() guarantees, so a text of two characters copies three
  // bytes.
  std::memcpy(buffer.get(), c.text.c_str(), c.text.size() + 1);
  EXPECT_EQ(HexTextToDword(buffer.get()), c.number);
}

// A suite for each table, so a failing test's name tells which kind of text went wrong.
INSTANTIATE_TEST_SUITE_P(WhiteSpace, HexTextToDwordTest, ::testing::ValuesIn(WhiteSpaceTexts()));
INSTANTIATE_TEST_SUITE_P(Signs, HexTextToDwordTest, ::testing::ValuesIn(SignsTexts()));
INSTANTIATE_TEST_SUITE_P(Prefix, HexTextToDwordTest, ::testing::ValuesIn(PrefixTexts()));
INSTANTIATE_TEST_SUITE_P(Digits, HexTextToDwordTest, ::testing::ValuesIn(DigitsTexts()));
INSTANTIATE_TEST_SUITE_P(HighBytes, HexTextToDwordTest, ::testing::ValuesIn(HighBytesTexts()));
INSTANTIATE_TEST_SUITE_P(Overflow, HexTextToDwordTest, ::testing::ValuesIn(OverflowTexts()));

}  // namespace

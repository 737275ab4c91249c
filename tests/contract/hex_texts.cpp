#include "tests/contract/hex_texts.h"

#include <iomanip>

// A hex escape would swallow a digit that follows it, so such texts are
// written in two parts.
const std::vector<HexText>& WhiteSpaceTexts() {
  static const std::vector<HexText> texts = {
      {"\t1", 1},
      {"\n1", 1},
      {"\v1", 1},
      {"\f1", 1},
      {"\r1", 1},
      {" 1", 1},
      {" \t\n\v\f\r 2a", 0x2a},
      // The bytes either side of the set end the number.
      {"\x08" + std::string("1"), 0},
      {"\x0e" + std::string("1"), 0},
      {"\x1f" + std::string("1"), 0},
      {"!1", 0},
      {"\xa0" + std::string("1"), 0},
      {"\x85" + std::string("1"), 0},
      {"1 2", 1},
  };
  return texts;
}

const std::vector<HexText>& SignsTexts() {
  static const std::vector<HexText> texts = {
      {"+1A", 26},
      {" +1A", 26},
      {"-1", 0xFFFFFFFF},
      {"-10", 0xFFFFFFF0},
      {"-0", 0},
      {"-", 0},
      {"+", 0},
      {"--1", 0},
      {"+-1", 0},
      {"-+1", 0},
      {"++1", 0},
      {"- 1", 0},
      {"-80000000", 0x80000000},
  };
  return texts;
}

const std::vector<HexText>& PrefixTexts() {
  static const std::vector<HexText> texts = {
      {"0x1A", 26},
      {"0X1a", 26},
      {"-0x10", 0xFFFFFFF0},
      {"+0x10", 16},
      {"0x", 0},
      {"0X", 0},
      {"0x ", 0},
      {"0x 1", 0},
      {"0xg", 0},
      {"-0x", 0},
      {"0x0x1", 0},
      {"00x1", 0},
      {"x1", 0},
      {"0", 0},
      {"0y1", 0},
      {"0xFFFFFFFF", 0xFFFFFFFF},
  };
  return texts;
}

const std::vector<HexText>& DigitsTexts() {
  static const std::vector<HexText> texts = {
      {"10", 16},
      {"1f", 31},
      {"1a", 26},
      {"1A", 26},
      {"01234567", 0x01234567},
      {"89abcdef", 0x89ABCDEF},
      {"89ABCDEF", 0x89ABCDEF},
      {"aBcD", 0xABCD},
      {"12G", 18},
      {"12g", 18},
      // Each byte next to a digit range ends the number.
      {"7/", 7},
      {"7:", 7},
      {"7@", 7},
      {"7G", 7},
      {"7`", 7},
      {"7g", 7},
      {"", 0},
      {"G1", 0},
      {"z", 0},
      {"\xff", 0},
      {"\xc1\xb1", 0},
  };
  return texts;
}

// Bytes of 0x80 and above end the number, whatever character of the ANSI
// code page they begin: lead bytes of code pages 932, 936 and 950 included,
// and those whose trail byte is a backslash or a digit.
const std::vector<HexText>& HighBytesTexts() {
  static const std::vector<HexText> texts = {
      {"1\x80", 1},
      {"1\xe1", 1},
      {"7F\x81" + std::string("1"), 0x7F},
      {"ff\xb3\x5c" + std::string("1"), 0xFF},  // code page 950: \xb3\x5c is 許
      {"A\x83\x5c", 0xA},                       // code page 932: \x83\x5c is ソ
      {"2\x95\x5c", 2},                         // and \x95\x5c is 表
      {"3\xa5" + std::string("0"), 3},
      {"-4\xd5\x5c", 0xFFFFFFFC},  // code page 936: a trail byte 0x5C too
      {"\xa3\xb1", 0},             // and \xa3\xb1 is a full-width 1, no digit
  };
  return texts;
}

const std::vector<HexText>& OverflowTexts() {
  static const std::vector<HexText> texts = {
      {"10000000", 0x10000000},
      // Just below saturation, at it, and just past it.
      {"FFFFFFFE", 0xFFFFFFFE},
      {"FFFFFFFF", 0xFFFFFFFF},
      {"100000000", 0xFFFFFFFF},
      {"123456789", 0xFFFFFFFF},
      {"00000000000000FF", 255},
      {"000000000FFFFFFFF", 0xFFFFFFFF},
      {"0000000000000000100000000", 0xFFFFFFFF},
      {"FFFFFFFFFFFFFFFFFFFFFFFF", 0xFFFFFFFF},
      // Saturation happens before the sign.
      {"-FFFFFFFE", 2},
      {"-100000000", 1},
      {"-FFFFFFFF", 1},
      {"-123456789abc", 1},
      {"-0000000000FFFFFFFF", 1},
      {"-0FFFFFFF", 0xF0000001},
  };
  return texts;
}

std::vector<HexText> AllHexTexts() {
  std::vector<HexText> texts;
  for (const std::vector<HexText>* group : {&WhiteSpaceTexts(), &SignsTexts(), &PrefixTexts(),
                                            &DigitsTexts(), &HighBytesTexts(), &OverflowTexts()}) {
    texts.insert(texts.end(), group->begin(), group->end());
  }
  return texts;
}

void PrintTo(const HexText& text, std::ostream* out) {
  *out << '"';
  for (unsigned char byte : text.text) {
    if (byte >= 0x21 && byte < 0x7f) {
      *out << byte;
    } else {
      *out << "\\x" << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(byte)
           << std::dec;
    }
  }
  *out << '"';
}

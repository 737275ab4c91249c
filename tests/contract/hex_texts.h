#pragma once
// Texts and the numbers RegDBSetKeyValue_64 must read from them as
// hexadecimal: the native test of the reader and the state cases on both
// tiers share this one list.

#include <ostream>
#include <string>
#include <vector>

#include "platform/registry.h"

struct HexText {
  std::string text;  // may hold any byte, NUL only at the end
  DWORD number;
};

// The list, in groups.
const std::vector<HexText>& WhiteSpaceTexts();
const std::vector<HexText>& SignsTexts();
const std::vector<HexText>& PrefixTexts();
const std::vector<HexText>& DigitsTexts();
const std::vector<HexText>& HighBytesTexts();
const std::vector<HexText>& OverflowTexts();
// Every text of the list, the groups one after the other.
std::vector<HexText> AllHexTexts();

// The text with its bytes outside printable ASCII escaped.
void PrintTo(const HexText& text, std::ostream* out);

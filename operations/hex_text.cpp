/*
 * Reads hexadecimal text in one pass: white space, one sign, an optional prefix, then digits up to
 * the first other byte.
 */
#include "operations/hex_text.h"

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The digit's value, or -1 for a byte that ends the number.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

DWORD HexTextToDword(LPCSTR text) {
  while (IsSpace(*text)) ++text;

  bool negative = false;
  if (*text == '-' || *text == '+') {
    negative = *text == '-';
    ++text;
  }
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;

  DWORD value = 0;
  bool overflowed = false;
  for (int digit; (digit = HexDigitValue(*text)) >= 0; ++text) {
    // Another digit would no longer fit 32 bits: "100000000" stands at 0x10000000 after eight
    // digits, so the ninth sets the flag.
    if (value > 0x0FFFFFFFu) {
      overflowed = true;
    } else {
      value = value * 16 + static_cast<DWORD>(digit);
    }
  }
  if (overflowed) value = 0xFFFFFFFFu;
  // Unsigned wrap-around: "-10" gives 0xFFFFFFF0, and a saturated negative gives 1.
  return negative ? 0u - value : value;
}

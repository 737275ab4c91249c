#include "operations/text_length.h"

bool FitsTheAnsiCalls(LPCSTR text) {
  if (text == nullptr) return true;
  // Reads no further than one byte past the bound, however long the text.
  for (DWORD length = 0; length <= kLongestAnsiText; ++length) {
    if (text[length] == '\0') return true;
  }
  return false;
}

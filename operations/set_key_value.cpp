/*
 * Creates or opens a key in the 64-bit view and writes one value into it, as text or as a number
 * parsed from hexadecimal. Refusals come before the first system call, so a refused call leaves
 * the registry as it was.
 */
#include "operations/hex_text.h"
#include "operations/key_open.h"
#include "operations/text_length.h"
#include "platform/exports.h"
#include "platform/registry.h"

namespace {

// Counts the terminator too: "ab" gives 3 and an empty text gives 1.
DWORD TextSizeWithNul(LPCSTR text) {
  DWORD size = 1;
  while (text[size - 1] != '\0') ++size;
  return size;
}

LONG WriteValue(HKEY key, LPCSTR szValueName, LONG nType, LPCSTR szValue) {
  if (nType == QUORVANE_TYPE_TEXT) {
    return platform::RegSetValueExA(key, szValueName, 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(szValue),
                                    TextSizeWithNul(szValue));
  }
  if (nType == QUORVANE_TYPE_NUMBER) {
    const DWORD number = HexTextToDword(szValue);
    return platform::RegSetValueExA(key, szValueName, 0, REG_DWORD,
                                    reinterpret_cast<const BYTE*>(&number), sizeof number);
  }
  // Other types only make sure the key exists.
  return ERROR_SUCCESS;
}

}  // namespace

extern "C" LONG QUORVANE_CDECL RegDBSetKeyValue_64(HKEY hKeyRoot, LPCSTR szKey, LPCSTR szValueName,
                                                   LONG nType, LPCSTR szValue) {
  // Tested whatever nType is, and first, so WriteValue can read szValue without a null check.
  if (szValue == nullptr) return QUORVANE_NO_VALUE;
  if (!FitsTheAnsiCalls(szKey) || !FitsTheAnsiCalls(szValueName)) return ERROR_INVALID_PARAMETER;

  HKEY created = nullptr;
  DWORD disposition = 0;
  const LONG create_result = platform::RegCreateKeyExA(
      hKeyRoot, szKey, 0, nullptr, 0, KEY_ACCESS_64, nullptr, &created, &disposition);
  if (create_result != ERROR_SUCCESS) return create_result;
  // The owner flushes and closes the key after the write, whether or not the write succeeded.
  const FlushedKey key(created);

  return WriteValue(key.get(), szValueName, nType, szValue);
}

/*
 * Deletes one value through the 64-bit view: overlong texts are refused, the key is opened, and
 * its owner flushes and closes it on return.
 */
#include "operations/key_open.h"
#include "operations/text_length.h"
#include "platform/exports.h"
#include "platform/registry.h"

extern "C" LONG QUORVANE_CDECL RegDeleteValue_64(HKEY hKeyRoot, LPCSTR szKey, LPCSTR szValueName) {
  if (!FitsTheAnsiCalls(szKey) || !FitsTheAnsiCalls(szValueName)) return ERROR_INVALID_PARAMETER;

  FlushedKey key;
  const LONG open_result = RegOpenKey_64(hKeyRoot, szKey, key);
  // A missing key is reported with the system's code, unlike a missing value below.
  if (open_result != ERROR_SUCCESS) return open_result;

  const LONG delete_result = platform::RegDeleteValueA(key.get(), szValueName);
  // A value that is already gone is what the caller asked for.
  if (delete_result == ERROR_FILE_NOT_FOUND) return QUORVANE_OK;
  return delete_result;
}

/*
 * Opens an existing key and gives it to its flushing owner only on success.
 */
#include "operations/key_open.h"

LONG RegOpenKey_64(HKEY hKeyRoot, LPCSTR szKey, FlushedKey& key) {
  HKEY opened = nullptr;
  const LONG result = platform::RegOpenKeyExA(hKeyRoot, szKey, 0, KEY_ACCESS_64, &opened);
  if (result == ERROR_SUCCESS) key = FlushedKey(opened);
  return result;
}

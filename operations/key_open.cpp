#include "operations/key_open.h"

LONG RegOpenKey_64(HKEY hKeyRoot, LPCSTR szKey, OwnedKey& key) {
  HKEY opened = nullptr;
  const LONG result = platform::RegOpenKeyExA(hKeyRoot, szKey, 0, KEY_ACCESS_64, &opened);
  if (result == ERROR_SUCCESS) key = OwnedKey(opened);
  return result;
}

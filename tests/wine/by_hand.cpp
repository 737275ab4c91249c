/*
 * Writes a value, deletes a value or deletes a key through direct ANSI registry calls; the three
 * functions share no state. Each first obtains a key handle, returns early if that fails, and
 * otherwise flushes and closes it before returning. Results of the flush and close are dropped, so
 * they can't hide the outcome of the main step.
 */
#include "tests/wine/by_hand.h"

#include <string>

#include "tests/support/call_log.h"

LONG SetByHand(HKEY root, const char* key, const char* name, const char* text) {
  HKEY created = nullptr;
  DWORD disposition = 0;
  const LONG create = RegCreateKeyExA(root, key, 0, nullptr, 0, recorded::kFullAccess64, nullptr,
                                      &created, &disposition);
  if (create != ERROR_SUCCESS) return create;
  // The size counts the terminating NUL: "abc" is written as 4 bytes.
  const LONG write = RegSetValueExA(created, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                    static_cast<DWORD>(std::string(text).size() + 1));
  RegFlushKey(created);
  RegCloseKey(created);
  return write;
}

LONG DeleteValueByHand(HKEY root, const char* key, const char* name) {
  HKEY opened = nullptr;
  const LONG open = RegOpenKeyExA(root, key, 0, recorded::kFullAccess64, &opened);
  if (open != ERROR_SUCCESS) return open;
  const LONG deleted = RegDeleteValueA(opened, name);
  RegFlushKey(opened);
  RegCloseKey(opened);
  // A value that is already missing counts as deleted; other errors pass through.
  return deleted == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : deleted;
}

LONG DeleteKeyByHand(HKEY root, const char* key) {
  // The library's own refusal: no path would name the host's key itself.
  if (key == nullptr || *key == '\0') return ERROR_INVALID_PARAMETER;
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root, key, 0, recorded::kFullAccess64, &opened) != ERROR_SUCCESS) return -1;
  // Stays -1 unless the delete function is found and called.
  LONG result = -1;
  const HMODULE advapi32 = LoadLibraryA("advapi32.dll");
  if (advapi32 != nullptr) {
    const auto delete_key = reinterpret_cast<decltype(&RegDeleteKeyExA)>(
        reinterpret_cast<void (*)()>(GetProcAddress(advapi32, "RegDeleteKeyExA")));
    if (delete_key != nullptr) result = delete_key(root, key, KEY_WOW64_64KEY, 0);
    FreeLibrary(advapi32);
  }
  RegFlushKey(opened);
  RegCloseKey(opened);
  return result;
}

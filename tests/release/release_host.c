/* A host built against the release alone: it calls the three exports through
 * the header's dllimport declarations, checks each result and what landed in
 * the 64-bit view, and prints one line a check. The exit code is the number
 * of checks that failed. Built without a C runtime (QUORVANE_HOST_NO_CRT)
 * it needs nothing but kernel32 and advapi32, so an MSVC-style linker can
 * link it with no MinGW library for Quorvane in the link. */
#include <windows.h>

#include "quorvane.h"

static const char kKey[] = "Software\\QuorvaneReleaseHost";
static const char kLeaf[] = "Software\\QuorvaneReleaseHost\\Leaf";
static int failures;

static void say(const char* text) {
  DWORD written;
  const char* end = text;
  while (*end != '\0') ++end;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, (DWORD)(end - text), &written, NULL);
}

static void check(const char* what, LONG result, LONG expected) {
  char digits[12];
  char* at = digits + sizeof digits - 1;
  unsigned long magnitude = result < 0 ? 0ul - (unsigned long)result : (unsigned long)result;
  *at = '\0';
  do {
    *--at = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (result < 0) *--at = '-';
  if (result != expected) ++failures;
  say(result == expected ? "ok   " : "FAIL ");
  say(what);
  say(": ");
  say(at);
  say("\n");
}

/* 0 when the value in the 64-bit view is `size` bytes of `type` equal to `data`. */
static LONG compare_value(const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key;
  BYTE found[64];
  DWORD found_size = sizeof found, found_type = 0, i;
  LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ | KEY_WOW64_64KEY, &key);
  if (result != ERROR_SUCCESS) return result;
  result = RegQueryValueExA(key, name, NULL, &found_type, found, &found_size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return result;
  if (found_type != type || found_size != size) return -2;
  for (i = 0; i < size; ++i) {
    if (found[i] != ((const BYTE*)data)[i]) return -3;
  }
  return 0;
}

static LONG open_result(const char* path, REGSAM view) {
  HKEY key;
  LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | view, &key);
  if (result == ERROR_SUCCESS) RegCloseKey(key);
  return result;
}

static int run(void) {
  const DWORD number = 0x1f;
  RegDBDelKey_64(HKEY_LOCAL_MACHINE, kLeaf);
  RegDBDelKey_64(HKEY_LOCAL_MACHINE, kKey);

  check("set text", RegDBSetKeyValue_64(HKEY_LOCAL_MACHINE, kKey, "Text", QUORVANE_TYPE_TEXT, "v"),
        QUORVANE_OK);
  check("text in the 64-bit view", compare_value("Text", REG_SZ, "v", 2), 0);
  check("set number",
        RegDBSetKeyValue_64(HKEY_LOCAL_MACHINE, kKey, "Number", QUORVANE_TYPE_NUMBER, "1f"),
        QUORVANE_OK);
  check("number in the 64-bit view", compare_value("Number", REG_DWORD, &number, 4), 0);
  check("set a null value", RegDBSetKeyValue_64(HKEY_LOCAL_MACHINE, kKey, "N", 1, NULL),
        QUORVANE_NO_VALUE);
  check("set the leaf", RegDBSetKeyValue_64(HKEY_LOCAL_MACHINE, kLeaf, "T", 1, "t"), QUORVANE_OK);
  check("no key in the 32-bit view", open_result(kKey, KEY_WOW64_32KEY), ERROR_FILE_NOT_FOUND);
  check("delete a value", RegDeleteValue_64(HKEY_LOCAL_MACHINE, kKey, "Text"), QUORVANE_OK);
  check("delete it again", RegDeleteValue_64(HKEY_LOCAL_MACHINE, kKey, "Text"), QUORVANE_OK);
  check("delete a key with a subkey", RegDBDelKey_64(HKEY_LOCAL_MACHINE, kKey),
        ERROR_ACCESS_DENIED);
  check("delete the leaf", RegDBDelKey_64(HKEY_LOCAL_MACHINE, kLeaf), QUORVANE_OK);
  check("delete the key", RegDBDelKey_64(HKEY_LOCAL_MACHINE, kKey), QUORVANE_OK);
  check("delete a missing key", RegDBDelKey_64(HKEY_LOCAL_MACHINE, kKey), QUORVANE_KEY_NOT_DELETED);
  check("the key is gone", open_result(kKey, KEY_WOW64_64KEY), ERROR_FILE_NOT_FOUND);
  return failures;
}

#ifdef QUORVANE_HOST_NO_CRT
void __stdcall HostEntry(void) { ExitProcess((UINT)run()); }
#else
int main(void) { return run(); }
#endif

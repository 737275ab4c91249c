/* A 32-bit host calling Quorvane.dll: writes a text and a number into the
 * 64-bit view, reads them back through both views (on 64-bit Windows; 32-bit
 * Windows has only one), then deletes them.
 *   sample_host.exe [KEY]
 * KEY, below HKEY_LOCAL_MACHINE, is "Software\Quorvane Sample" unless
 * given. It loads the DLL beside it. From the unpacked release's folder:
 *   i686-w64-mingw32-gcc -Iinclude -o bin/sample_host.exe examples/sample_host.c
 */
#include <stdio.h>
#include <windows.h>

#include "quorvane.h"

static const char* key_path = "Software\\Quorvane Sample";

static void show(const char* name, REGSAM view, const char* view_name) {
  HKEY key;
  char data[64];
  DWORD size = sizeof data, type = 0;
  LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_path, 0, KEY_READ | view, &key);
  if (result == ERROR_SUCCESS) {
    result = RegQueryValueExA(key, name, NULL, &type, (BYTE*)data, &size);
    RegCloseKey(key);
  }
  if (result != ERROR_SUCCESS) {
    printf("  %-6s in the %s view: not there (%ld)\n", name, view_name, result);
  } else if (type == REG_DWORD) {
    printf("  %-6s in the %s view: REG_DWORD 0x%lx\n", name, view_name, *(DWORD*)data);
  } else {
    printf("  %-6s in the %s view: REG_SZ \"%s\"\n", name, view_name, data);
  }
}

/* The DLL beside this program, by its full path: a bare name would also be
 * searched for in the current folder and on PATH, where a planted copy could
 * be found first. The path is taken in UTF-16, where no byte of a
 * double-byte character can pass for a backslash. */
static HMODULE load_quorvane(void) {
  WCHAR path[MAX_PATH + 16];
  DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
  WCHAR* slash = NULL;
  WCHAR* at;
  if (length == 0 || length >= MAX_PATH) return NULL;
  for (at = path; *at != L'\0'; ++at) {
    if (*at == L'\\') slash = at;
  }
  if (slash == NULL) return NULL;
  lstrcpyW(slash + 1, L"Quorvane.dll");
  return LoadLibraryW(path);
}

int main(int argc, char** argv) {
  HMODULE quorvane = load_quorvane();
  RegDBSetKeyValue_64_Fn set_value;
  RegDeleteValue_64_Fn delete_value;
  RegDBDelKey_64_Fn delete_key;
  LONG text, number, value_deleted, key_deleted;
  BOOL wow64 = FALSE;
  if (argc > 1) key_path = argv[1];
  if (quorvane == NULL) {
    printf("Quorvane.dll not found (%lu)\n", GetLastError());
    return 1;
  }
  set_value =
      (RegDBSetKeyValue_64_Fn)(void (*)(void))GetProcAddress(quorvane, "RegDBSetKeyValue_64");
  delete_value =
      (RegDeleteValue_64_Fn)(void (*)(void))GetProcAddress(quorvane, "RegDeleteValue_64");
  delete_key = (RegDBDelKey_64_Fn)(void (*)(void))GetProcAddress(quorvane, "RegDBDelKey_64");
  if (!set_value || !delete_value || !delete_key) {
    printf("Quorvane.dll lacks an export\n");
    return 1;
  }

  text = set_value(HKEY_LOCAL_MACHINE, key_path, "Text", QUORVANE_TYPE_TEXT, "hello, 64-bit world");
  number = set_value(HKEY_LOCAL_MACHINE, key_path, "Number", QUORVANE_TYPE_NUMBER, "1f");
  printf("RegDBSetKeyValue_64 text: %ld, number: %ld\n", text, number);
  show("Text", KEY_WOW64_64KEY, "64-bit");
  show("Number", KEY_WOW64_64KEY, "64-bit");
  if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64) {
    show("Text", KEY_WOW64_32KEY, "32-bit");
  } else {
    printf("  32-bit Windows has one registry view: the values are in it\n");
  }

  value_deleted = delete_value(HKEY_LOCAL_MACHINE, key_path, "Text");
  key_deleted = delete_key(HKEY_LOCAL_MACHINE, key_path);
  printf("RegDeleteValue_64: %ld, RegDBDelKey_64: %ld\n", value_deleted, key_deleted);
  show("Number", KEY_WOW64_64KEY, "64-bit");

  FreeLibrary(quorvane);
  return text || number || value_deleted || key_deleted ? 1 : 0;
}

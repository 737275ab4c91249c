#pragma once
// The seam between the operations and the system. Operations reach the
// registry and the loader only through the names in namespace platform: in
// the DLL they are the advapi32 and kernel32 functions themselves, in the
// native build they are whatever the program links in for them (the tests
// link a recording fake).

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace platform {
using ::FreeLibrary;
using ::GetProcAddress;
using ::LoadLibraryA;
using ::RegCloseKey;
using ::RegCreateKeyExA;
using ::RegDeleteValueA;
using ::RegFlushKey;
using ::RegOpenKeyExA;
using ::RegSetValueExA;
}  // namespace platform

#else

#include "platform/native_types.h"

namespace platform {
LONG RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, PHKEY result);
LONG RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options,
                     REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                     LPDWORD disposition);
LONG RegSetValueExA(HKEY key, LPCSTR value_name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
LONG RegDeleteValueA(HKEY key, LPCSTR value_name);
LONG RegFlushKey(HKEY key);
LONG RegCloseKey(HKEY key);
HMODULE LoadLibraryA(LPCSTR file_name);
FARPROC GetProcAddress(HMODULE module, LPCSTR proc_name);
BOOL FreeLibrary(HMODULE module);
}  // namespace platform

#endif

// The looked-up key delete. It is never imported: systems before Vista lack it.
using RegDeleteKeyExAFunction = LONG(WINAPI*)(HKEY key, LPCSTR sub_key, REGSAM access,
                                              DWORD reserved);

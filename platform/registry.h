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
#else
#include "platform/native_types.h"
#endif

// Every function the operations import, each once, as
//   X(DLL, NAME, VERB, ROLE, RESULT, PARAMETERS, ARGUMENTS)
// DLL is the system DLL it comes from, VERB the short name the tests' stand-
// ins give it, ROLE what it does with a key or the loaded module, by which
// the tests hold the library to their rules (OpensAKey, OnAKey,
// UsesTheModule, FreesTheModule), ARGUMENTS the names of its parameters in
// order. The native
// declarations below, the names the tests record calls under, the fake's
// entry points and the Wine recorder's redirections are made from this
// list, and the check of the DLL's image reads its imports from it.
// clang-format off
#define QUORVANE_IMPORTED_FUNCTIONS(X)                                                             \
  X(ADVAPI32, RegOpenKeyExA, Open, OpensAKey, LONG,                                                \
    (HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, PHKEY result),                        \
    (key, sub_key, options, access, result))                                                       \
  X(ADVAPI32, RegCreateKeyExA, Create, OpensAKey, LONG,                                            \
    (HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options, REGSAM access,      \
     LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition),                           \
    (key, sub_key, reserved, key_class, options, access, security, result, disposition))           \
  X(ADVAPI32, RegSetValueExA, WriteValue, OnAKey, LONG,                                            \
    (HKEY key, LPCSTR value_name, DWORD reserved, DWORD type, const BYTE* data, DWORD size),       \
    (key, value_name, reserved, type, data, size))                                                 \
  X(ADVAPI32, RegDeleteValueA, DeleteValue, OnAKey, LONG, (HKEY key, LPCSTR value_name),           \
    (key, value_name))                                                                             \
  X(ADVAPI32, RegFlushKey, Flush, OnAKey, LONG, (HKEY key), (key))                                 \
  X(ADVAPI32, RegCloseKey, Close, OnAKey, LONG, (HKEY key), (key))                                 \
  X(KERNEL32, LoadLibraryA, LoadDll, UsesTheModule, HMODULE, (LPCSTR file_name), (file_name))      \
  X(KERNEL32, GetProcAddress, FindProcedure, UsesTheModule, FARPROC,                               \
    (HMODULE module, LPCSTR proc_name), (module, proc_name))                                       \
  X(KERNEL32, FreeLibrary, FreeDll, FreesTheModule, BOOL, (HMODULE module), (module))
// clang-format on

namespace platform {
#ifdef _WIN32
#define QUORVANE_SYSTEM_FUNCTION(dll, name, verb, role, result, parameters, arguments) using ::name;
#else
#define QUORVANE_SYSTEM_FUNCTION(dll, name, verb, role, result, parameters, arguments) \
  result name parameters;
#endif
QUORVANE_IMPORTED_FUNCTIONS(QUORVANE_SYSTEM_FUNCTION)
#undef QUORVANE_SYSTEM_FUNCTION
}  // namespace platform

// The looked-up key delete. It is never imported: systems before Vista lack it.
using RegDeleteKeyExAFunction = LONG(WINAPI*)(HKEY key, LPCSTR sub_key, REGSAM access,
                                              DWORD reserved);

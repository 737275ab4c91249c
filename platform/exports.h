#pragma once
// The exports and their results, for the operations that define them and
// the native tests that call them. A Windows build reads them from the
// public header. A native build has no <windows.h>, so it reads the lines
// below instead, over the stand-in types; the library's own Windows build
// reads both, and the compiler holds these lines to the public header: a
// result or a signature that differs does not build.

#ifdef _WIN32
#include "quorvane.h"
#else
#include "platform/native_types.h"
#define QUORVANE_CDECL
#endif

#if !defined(_WIN32) || defined(QUORVANE_BUILDING)

#define QUORVANE_OK 0
#define QUORVANE_NO_VALUE 1
#define QUORVANE_KEY_NOT_DELETED (-1)

#define QUORVANE_TYPE_TEXT 1
#define QUORVANE_TYPE_NUMBER 4

extern "C" {
LONG QUORVANE_CDECL RegDBSetKeyValue_64(HKEY hKeyRoot, LPCSTR szKey, LPCSTR szValueName, LONG nType,
                                        LPCSTR szValue);
LONG QUORVANE_CDECL RegDeleteValue_64(HKEY hKeyRoot, LPCSTR szKey, LPCSTR szValueName);
LONG QUORVANE_CDECL RegDBDelKey_64(HKEY hKeyRoot, LPCSTR szKey);
}

#endif

#pragma once
// The three operations the module exports, in their caller-cleans-up form.

#include "platform/registry.h"

#ifdef _WIN32
#define QUORVANE_BUILDING
// The host's header must declare exactly what is defined here; including it
// makes any difference a compile error.
#include "quorvane.h"
#define QUORVANE_CDECL __cdecl
#else
#define QUORVANE_CDECL
#endif

extern "C" {
LONG QUORVANE_CDECL RegDBSetKeyValue_64(HKEY hKeyRoot, LPCSTR szKey, LPCSTR szValueName, LONG nType,
                                        LPCSTR szValue);
LONG QUORVANE_CDECL RegDeleteValue_64(HKEY hKeyRoot, LPCSTR szKey, LPCSTR szValueName);
LONG QUORVANE_CDECL RegDBDelKey_64(HKEY hKeyRoot, LPCSTR szKey);
}

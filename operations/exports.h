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

// The results of the library's own, and the two value types it writes.
constexpr LONG kResultOk = 0;
constexpr LONG kResultNoValue = 1;         // RegDBSetKeyValue_64: szValue is null
constexpr LONG kResultKeyNotDeleted = -1;  // RegDBDelKey_64: not openable, or no delete
constexpr LONG kTypeText = 1;
constexpr LONG kTypeNumber = 4;

#ifdef _WIN32
static_assert(kResultOk == QUORVANE_OK && kResultNoValue == QUORVANE_NO_VALUE &&
                  kResultKeyNotDeleted == QUORVANE_KEY_NOT_DELETED,
              "the host's header gives the same results");
static_assert(kTypeText == QUORVANE_TYPE_TEXT && kTypeNumber == QUORVANE_TYPE_NUMBER,
              "the host's header gives the same types");
#endif

extern "C" {
LONG QUORVANE_CDECL RegDBSetKeyValue_64(HKEY hKeyRoot, LPCSTR szKey, LPCSTR szValueName, LONG nType,
                                        LPCSTR szValue);
LONG QUORVANE_CDECL RegDeleteValue_64(HKEY hKeyRoot, LPCSTR szKey, LPCSTR szValueName);
LONG QUORVANE_CDECL RegDBDelKey_64(HKEY hKeyRoot, LPCSTR szKey);
}

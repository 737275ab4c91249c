#pragma once
// The exports and their results, for the operations that define them and
// the native tests that call them. A Windows build reads them from the
// public header. A native build has no <windows.h>, so it reads the lines
// below instead, over the stand-in types; the library's own Windows build
// reads both, and the compiler holds these lines to the public header: a
// result or a signature that differs does not build, whatever warnings are
// errors.

#ifdef _WIN32
#include "quorvane.h"
#else
#include "platform/native_types.h"
#define QUORVANE_CDECL
#endif

#if !defined(_WIN32) || defined(QUORVANE_BUILDING)

namespace library_values {
constexpr LONG kOk = 0;
constexpr LONG kNoValue = 1;
constexpr LONG kKeyNotDeleted = -1;
constexpr LONG kTypeText = 1;
constexpr LONG kTypeNumber = 4;
}  // namespace library_values

#ifdef _WIN32
static_assert(QUORVANE_OK == library_values::kOk, "QUORVANE_OK differs from the library's");
static_assert(QUORVANE_NO_VALUE == library_values::kNoValue,
              "QUORVANE_NO_VALUE differs from the library's");
static_assert(QUORVANE_KEY_NOT_DELETED == library_values::kKeyNotDeleted,
              "QUORVANE_KEY_NOT_DELETED differs from the library's");
static_assert(QUORVANE_TYPE_TEXT == library_values::kTypeText,
              "QUORVANE_TYPE_TEXT differs from the library's");
static_assert(QUORVANE_TYPE_NUMBER == library_values::kTypeNumber,
              "QUORVANE_TYPE_NUMBER differs from the library's");
#else
#define QUORVANE_OK (library_values::kOk)
#define QUORVANE_NO_VALUE (library_values::kNoValue)
#define QUORVANE_KEY_NOT_DELETED (library_values::kKeyNotDeleted)
#define QUORVANE_TYPE_TEXT (library_values::kTypeText)
#define QUORVANE_TYPE_NUMBER (library_values::kTypeNumber)
#endif

extern "C" {
LONG QUORVANE_CDECL RegDBSetKeyValue_64(HKEY hKeyRoot, LPCSTR szKey, LPCSTR szValueName, LONG nType,
                                        LPCSTR szValue);
LONG QUORVANE_CDECL RegDeleteValue_64(HKEY hKeyRoot, LPCSTR szKey, LPCSTR szValueName);
LONG QUORVANE_CDECL RegDBDelKey_64(HKEY hKeyRoot, LPCSTR szKey);
}

#endif

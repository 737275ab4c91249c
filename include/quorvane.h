/*
 * Quorvane.dll: changes to the 64-bit view of the registry from a 32-bit
 * process. Every key is reached with KEY_WOW64_64KEY, so below a predefined
 * root or a key opened in the 64-bit view the change lands in the 64-bit
 * view; below a key the host opened in the 32-bit view it lands in that
 * key. All text is 8-bit, NUL-terminated, in the ANSI code page. The
 * exports are __cdecl: declaring them stdcall corrupts the caller's stack.
 *
 * Link with an import library, or load Quorvane.dll by its full path and
 * look the exports up by name with GetProcAddress, casting to the pointer
 * types below.
 */
#ifndef QUORVANE_H
#define QUORVANE_H

#ifndef _WIN32
#error "quorvane.h is for Windows hosts: Quorvane.dll is a 32-bit Windows DLL"
#endif

#include <windows.h>

#define QUORVANE_CDECL __cdecl

/* QUORVANE_BUILDING is set by Quorvane's own build. */
#ifdef QUORVANE_BUILDING
#define QUORVANE_API
#else
#define QUORVANE_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results. Each export gives 0 when done, and otherwise the system's own
 * code or one of Quorvane's own: these two, 0 for a value already gone,
 * and 87 for a path or name refused before any call. The release's
 * README.md explains them under "Quorvane's own result codes". */
#define QUORVANE_OK 0
#define QUORVANE_NO_VALUE 1           /* RegDBSetKeyValue_64: szValue is null */
#define QUORVANE_KEY_NOT_DELETED (-1) /* RegDBDelKey_64: the key was not deleted */

/* nType values for RegDBSetKeyValue_64. */
#define QUORVANE_TYPE_TEXT 1   /* REG_SZ: szValue as it stands. */
#define QUORVANE_TYPE_NUMBER 4 /* REG_DWORD: szValue read as hexadecimal. */

/* Creates or opens szKey below hKeyRoot and writes one value into it. Any
 * nType other than 1 and 4 only makes sure the key exists. */
QUORVANE_API LONG QUORVANE_CDECL RegDBSetKeyValue_64(HKEY hKeyRoot, LPCSTR szKey,
                                                     LPCSTR szValueName, LONG nType,
                                                     LPCSTR szValue);

/* Deletes one value of an existing key. */
QUORVANE_API LONG QUORVANE_CDECL RegDeleteValue_64(HKEY hKeyRoot, LPCSTR szKey, LPCSTR szValueName);

/* Deletes one key that has no subkeys. */
QUORVANE_API LONG QUORVANE_CDECL RegDBDelKey_64(HKEY hKeyRoot, LPCSTR szKey);

/* For hosts that look the exports up by name. */
typedef LONG(QUORVANE_CDECL* RegDBSetKeyValue_64_Fn)(HKEY hKeyRoot, LPCSTR szKey,
                                                     LPCSTR szValueName, LONG nType,
                                                     LPCSTR szValue);
typedef LONG(QUORVANE_CDECL* RegDeleteValue_64_Fn)(HKEY hKeyRoot, LPCSTR szKey, LPCSTR szValueName);
typedef LONG(QUORVANE_CDECL* RegDBDelKey_64_Fn)(HKEY hKeyRoot, LPCSTR szKey);

#ifdef __cplusplus
}
#endif

#endif /* QUORVANE_H */

#pragma once
// The three exports as a test reaches them: the operations themselves in
// the native build, the shipped DLL's functions under Wine.

#include "platform/registry.h"

#ifdef _WIN32
#define QUORVANE_TEST_CDECL __cdecl
#else
#define QUORVANE_TEST_CDECL
#endif

struct Exports {
  LONG(QUORVANE_TEST_CDECL* set_key_value)(HKEY, LPCSTR, LPCSTR, LONG, LPCSTR) = nullptr;
  LONG(QUORVANE_TEST_CDECL* delete_value)(HKEY, LPCSTR, LPCSTR) = nullptr;
  LONG(QUORVANE_TEST_CDECL* delete_key)(HKEY, LPCSTR) = nullptr;
};

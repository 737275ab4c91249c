#pragma once
// Quorvane.dll as a host sees it: loaded with LoadLibraryA from beside the
// program, each export looked up by name.

#include <windows.h>

#include "quorvane.h"

struct QuorvaneExports {
  HMODULE module = nullptr;
  RegDBSetKeyValue_64_Fn set_key_value = nullptr;
  RegDeleteValue_64_Fn delete_value = nullptr;
  RegDBDelKey_64_Fn delete_key = nullptr;
};

// Loaded once per process; aborts the program if the DLL or an export is
// missing.
const QuorvaneExports& Quorvane();

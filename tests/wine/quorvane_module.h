#pragma once
// Quorvane.dll as a host sees it: loaded with LoadLibraryA from beside the
// test program, each export resolved by name and checked against the same
// export resolved by ordinal.

#include <windows.h>

#include "quorvane.h"

struct QuorvaneExports {
  HMODULE module = nullptr;
  RegDBSetKeyValue_64_Fn set_key_value = nullptr;
  RegDeleteValue_64_Fn delete_value = nullptr;
  RegDBDelKey_64_Fn delete_key = nullptr;
};

// Loaded once per process; aborts the program if the DLL or an export is
// missing, or if an ordinal resolves to another address than the name.
const QuorvaneExports& Quorvane();

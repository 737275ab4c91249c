#pragma once
// The three exports as the tests and the benchmark reach them: the
// operations themselves in the native build, the shipped DLL's functions
// under Wine.

#include "platform/registry.h"
#include "quorvane.h"

struct ExportPointers {
  RegDBSetKeyValue_64_Fn set_key_value = nullptr;
  RegDeleteValue_64_Fn delete_value = nullptr;
  RegDBDelKey_64_Fn delete_key = nullptr;
};

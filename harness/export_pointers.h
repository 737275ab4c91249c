#pragma once
// The three exports as the tests and the benchmark reach them: the
// operations themselves in the native build, the shipped DLL's functions
// under Wine.

#include "platform/exports.h"
#include "platform/registry.h"

struct ExportPointers {
  decltype(&RegDBSetKeyValue_64) set_key_value = nullptr;
  decltype(&RegDeleteValue_64) delete_value = nullptr;
  decltype(&RegDBDelKey_64) delete_key = nullptr;
};

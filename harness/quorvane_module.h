#pragma once
// Quorvane.dll as a host sees it: loaded with LoadLibraryA from beside the
// program, each export looked up by name.

#include <windows.h>

#include "harness/export_pointers.h"

struct QuorvaneModule {
  HMODULE module = nullptr;
  ExportPointers exports;
};

// Loaded once per process; aborts the program if the DLL or an export is
// missing.
const QuorvaneModule& Quorvane();

/*
 * Loads the DLL and looks up its exports on first use, then hands out the same table for the rest
 * of the process. A failed load or lookup prints the system's error and aborts, so callers never
 * receive a half-filled table.
 */
#include "harness/quorvane_module.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what, const char* name) {
  // GetLastError is read as an argument, before fprintf runs and could change it.
  std::fprintf(stderr, "Quorvane.dll: %s %s (error %lu)\n", what, name, GetLastError());
  std::abort();
}

template <typename Function>
Function Resolve(HMODULE module, const char* name) {
  const FARPROC found = GetProcAddress(module, name);
  if (found == nullptr) Fail("has no export named", name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

QuorvaneModule Load() {
  QuorvaneModule loaded;
  loaded.module = LoadLibraryA("Quorvane.dll");
  if (loaded.module == nullptr) Fail("cannot be loaded", "");
  ExportPointers& exports = loaded.exports;
  exports.set_key_value = Resolve<RegDBSetKeyValue_64_Fn>(loaded.module, "RegDBSetKeyValue_64");
  exports.delete_value = Resolve<RegDeleteValue_64_Fn>(loaded.module, "RegDeleteValue_64");
  exports.delete_key = Resolve<RegDBDelKey_64_Fn>(loaded.module, "RegDBDelKey_64");
  return loaded;
}

}  // namespace

const QuorvaneModule& Quorvane() {
  // A function-local static is initialized once, even when several threads arrive together.
  static const QuorvaneModule loaded = Load();
  return loaded;
}

/*
 * Loads Quorvane.dll and looks up its exports on the first call of Quorvane(), then hands the same
 * table to later callers. A failed step ends the process in Fail, so code that gets the table back
 * need not test its pointers.
 */
#include "tests/host/quorvane_module.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what, const char* name) {
  // GetLastError is read as an argument, before fprintf can change it.
  std::fprintf(stderr, "Quorvane.dll: %s %s (error %lu)\n", what, name, GetLastError());
  std::abort();
}

template <typename Function>
Function Resolve(HMODULE module, const char* name) {
  const FARPROC found = GetProcAddress(module, name);
  if (found == nullptr) Fail("has no export named", name);
  // Goes through void (*)(), the type GCC exempts from its warning about casts between unlike
  // function types.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

QuorvaneExports Load() {
  QuorvaneExports exports;
  exports.module = LoadLibraryA("Quorvane.dll");
  if (exports.module == nullptr) Fail("cannot be loaded", "");
  exports.set_key_value = Resolve<RegDBSetKeyValue_64_Fn>(exports.module, "RegDBSetKeyValue_64");
  exports.delete_value = Resolve<RegDeleteValue_64_Fn>(exports.module, "RegDeleteValue_64");
  exports.delete_key = Resolve<RegDBDelKey_64_Fn>(exports.module, "RegDBDelKey_64");
  return exports;
}

}  // namespace

const QuorvaneExports& Quorvane() {
  static const QuorvaneExports exports = Load();
  return exports;
}

/*
 * Loads the DLL and resolves its exports on the first call to Quorvane(), then returns that same
 * table on later calls. Load() needs the module before Resolve() can look up each export in it.
 * Fail() does not return, so a table that reaches a caller holds no null pointer.
 */
#include "tests/wine/quorvane_module.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what, const char* name) {
  std::fprintf(stderr, "Quorvane.dll: %s %s (error %lu)\n", what, name, GetLastError());
  std::abort();
}

template <typename Function>
Function Resolve(HMODULE module, const char* name, WORD ordinal) {
  const FARPROC by_name = GetProcAddress(module, name);
  const FARPROC by_ordinal = GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
  if (by_name == nullptr) Fail("has no export named", name);
  if (by_ordinal != by_name) Fail("resolves another ordinal than the name of", name);
  // Going through void (*)() first avoids GCC's warning about casts between unlike function types.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(by_name));
}

QuorvaneExports Load() {
  QuorvaneExports exports;
  exports.module = LoadLibraryA("Quorvane.dll");
  if (exports.module == nullptr) Fail("cannot be loaded", "");
  exports.delete_key = Resolve<RegDBDelKey_64_Fn>(exports.module, "RegDBDelKey_64", 1);
  exports.set_key_value = Resolve<RegDBSetKeyValue_64_Fn>(exports.module, "RegDBSetKeyValue_64", 2);
  exports.delete_value = Resolve<RegDeleteValue_64_Fn>(exports.module, "RegDeleteValue_64", 3);
  return exports;
}

}  // namespace

const QuorvaneExports& Quorvane() {
  static const QuorvaneExports exports = Load();
  return exports;
}

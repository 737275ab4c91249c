#pragma once
// One platform call as the library made it, with its arguments and result:
// what the native fake and the recording wrappers in the Wine host both
// keep, so the same rules can be checked over either.

#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace recorded {

// What every open and create must ask for, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
// written out here apart from the library's own constant.
constexpr REGSAM kFullAccess64 = 0x000F013F;

enum class Function {
  RegOpenKeyExA,
  RegCreateKeyExA,
  RegSetValueExA,
  RegDeleteValueA,
  RegFlushKey,
  RegCloseKey,
  LoadLibraryA,
  GetProcAddress,
  FreeLibrary,
  RegDeleteKeyExA,
};
const char* NameOf(Function function);

struct Call {
  Function function;
  HKEY key = nullptr;               // the key passed in
  HMODULE module = nullptr;         // the module passed in, or the one LoadLibraryA gave
  std::optional<std::string> text;  // sub key, value, module or procedure name; empty if null
  DWORD reserved = 0;               // reserved word or options, whichever the call has
  REGSAM access = 0;
  bool class_given = false;
  bool security_given = false;
  bool disposition_given = false;
  DWORD disposition_preset = 0;
  DWORD type = 0;
  std::vector<BYTE> data;
  DWORD size = 0;
  HKEY obtained = nullptr;  // the handle a successful open or create gave out
  LONG result = 0;          // for GetProcAddress: 1 found, 0 null
};

// "call INDEX (FUNCTION): WHAT", for a rule or expectation the call broke.
std::string Describe(std::size_t index, const Call& call, const std::string& what);

}  // namespace recorded

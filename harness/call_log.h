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

// The imported functions by their names, then the key delete, which the
// library looks up.
#define QUORVANE_FUNCTION_NAME(dll, name, verb, role, result, parameters, arguments) name,
enum class Function { QUORVANE_IMPORTED_FUNCTIONS(QUORVANE_FUNCTION_NAME) RegDeleteKeyExA };
#undef QUORVANE_FUNCTION_NAME
const char* NameOf(Function function);

// What a function does with a key or the loaded module, from the list of
// imports; the key delete uses the module its pointer came from.
enum class Role { OpensAKey, OnAKey, UsesTheModule, FreesTheModule };
Role RoleOf(Function function);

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
  LONG result = 0;          // for GetProcAddress: 1 found, 0 null; for FreeLibrary: its BOOL
};

// One record for each function, from the arguments as the library passed
// them: the fake, the import recorder and the table of expected calls all
// describe a call with these. A null or ordinal name is kept as no text.
Call OpenCall(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access);
Call CreateCall(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options,
                REGSAM access, LPSECURITY_ATTRIBUTES security, LPDWORD disposition);
Call SetValueCall(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
Call DeleteValueCall(HKEY key, LPCSTR name);
Call FlushCall(HKEY key);
Call CloseCall(HKEY key);
Call LoadLibraryCall(LPCSTR file_name);
Call GetProcAddressCall(HMODULE module, LPCSTR name);
Call FreeLibraryCall(HMODULE module);
Call DeleteKeyCall(HKEY key, LPCSTR sub_key, REGSAM access, DWORD reserved);

// A text as a trace shows it: quoted, or null.
std::string Shown(const std::optional<std::string>& text);

// "call INDEX (FUNCTION): WHAT", for a rule or expectation the call broke.
std::string Describe(std::size_t index, const Call& call, const std::string& what);

}  // namespace recorded

/*
 * Turns the arguments of a platform call into a Call record, so that calls noted in different
 * places can be compared field by field. Each builder starts from Made, which sets the function,
 * key and text, and then adds what else its function was given; fields it has no argument for keep
 * the defaults of Call. The outcome fields, obtained and result, are left to the code that makes
 * the call. NameOf and RoleOf expand the import list that also defines Function, so the three stay
 * in step when the list changes.
 */
#include "harness/call_log.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace recorded {

const char* NameOf(Function function) {
  switch (function) {
#define QUORVANE_NAME_CASE(dll, name, verb, role, result, parameters, arguments) \
  case Function::name:                                                           \
    return #name;
    QUORVANE_IMPORTED_FUNCTIONS(QUORVANE_NAME_CASE)
#undef QUORVANE_NAME_CASE
    case Function::RegDeleteKeyExA:
      return "RegDeleteKeyExA";
  }
  // Reached only by a value that is none of the enumerators, such as one cast from an integer.
  return "?";
}

Role RoleOf(Function function) {
  // Function names the imports in the list's order, then the key delete.
#define QUORVANE_ROLE(dll, name, verb, role, result, parameters, arguments) Role::role,
  constexpr Role kImported[] = {QUORVANE_IMPORTED_FUNCTIONS(QUORVANE_ROLE)};
#undef QUORVANE_ROLE
  const auto index = static_cast<std::size_t>(function);
  // With n imports in the list, RegDeleteKeyExA has the index n, one past the end of the array, so
  // it gets its role from the bounds test and not from the table.
  return index < std::size(kImported) ? kImported[index] : Role::UsesTheModule;
}

namespace {

// A null text has the value 0, so the test against 0xFFFF also keeps it away from std::string,
// which must not be built from a null pointer.
Call Made(Function function, HKEY key, LPCSTR text) {
  Call call;
  call.function = function;
  call.key = key;
  // MAKEINTRESOURCE values and ordinals are no pointers to text.
  if (reinterpret_cast<std::uintptr_t>(text) > 0xFFFF) call.text = text;
  return call;
}

}  // namespace

Call OpenCall(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access) {
  Call call = Made(Function::RegOpenKeyExA, key, sub_key);
  call.reserved = options;
  call.access = access;
  return call;
}

Call CreateCall(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options,
                REGSAM access, LPSECURITY_ATTRIBUTES security, LPDWORD disposition) {
  Call call = Made(Function::RegCreateKeyExA, key, sub_key);
  // Both words share one field: 0 means that both were 0, while a nonzero value does not tell
  // which of them was set.
  call.reserved = reserved | options;
  call.access = access;
  call.class_given = key_class != nullptr;
  call.security_given = security != nullptr;
  call.disposition_given = disposition != nullptr;
  // Reads what the caller put there beforehand, so the record must be built before the real call
  // writes its answer to the same place.
  if (disposition != nullptr) call.disposition_preset = *disposition;
  return call;
}

Call SetValueCall(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  Call call = Made(Function::RegSetValueExA, key, name);
  call.reserved = reserved;
  call.type = type;
  call.size = size;
  // The bytes are copied, so the record does not depend on the caller's buffer. With null data the
  // vector stays empty, while size still holds what was passed.
  if (data != nullptr) call.data.assign(data, data + size);
  return call;
}

Call DeleteValueCall(HKEY key, LPCSTR name) { return Made(Function::RegDeleteValueA, key, name); }
Call FlushCall(HKEY key) { return Made(Function::RegFlushKey, key, nullptr); }
Call CloseCall(HKEY key) { return Made(Function::RegCloseKey, key, nullptr); }
Call LoadLibraryCall(LPCSTR file_name) { return Made(Function::LoadLibraryA, nullptr, file_name); }

Call GetProcAddressCall(HMODULE module, LPCSTR name) {
  Call call = Made(Function::GetProcAddress, nullptr, name);
  call.module = module;
  return call;
}

Call FreeLibraryCall(HMODULE module) {
  Call call = Made(Function::FreeLibrary, nullptr, nullptr);
  call.module = module;
  return call;
}

Call DeleteKeyCall(HKEY key, LPCSTR sub_key, REGSAM access, DWORD reserved) {
  Call call = Made(Function::RegDeleteKeyExA, key, sub_key);
  call.access = access;
  call.reserved = reserved;
  return call;
}

std::string Shown(const std::optional<std::string>& text) {
  if (!text) return "null";
  // A text of thousands of bytes would bury the message it is part of.
  constexpr std::size_t kShownWhole = 80;
  // A text of 80 bytes is shown whole; one of 81 is shown as its first 40 bytes, followed by "(81
  // bytes)".
  if (text->size() <= kShownWhole) return '"' + *text + '"';
  return '"' + text->substr(0, kShownWhole / 2) + "...\" (" + std::to_string(text->size()) +
         " bytes)";
}

std::string Describe(std::size_t index, const Call& call, const std::string& what) {
  return "call " + std::to_string(index) + " (" + NameOf(call.function) + "): " + what;
}

}  // namespace recorded

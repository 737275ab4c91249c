/*
 * Turns recorded calls into words for failure messages: Describe puts the call's index and its
 * NameOf text before the complaint, as in "call 2 (RegFlushKey): flushes a handle twice".
 */
#include "tests/support/call_log.h"

namespace recorded {

const char* NameOf(Function function) {
  switch (function) {
    case Function::RegOpenKeyExA:
      return "RegOpenKeyExA";
    case Function::RegCreateKeyExA:
      return "RegCreateKeyExA";
    case Function::RegSetValueExA:
      return "RegSetValueExA";
    case Function::RegDeleteValueA:
      return "RegDeleteValueA";
    case Function::RegFlushKey:
      return "RegFlushKey";
    case Function::RegCloseKey:
      return "RegCloseKey";
    case Function::LoadLibraryA:
      return "LoadLibraryA";
    case Function::GetProcAddress:
      return "GetProcAddress";
    case Function::FreeLibrary:
      return "FreeLibrary";
    case Function::RegDeleteKeyExA:
      return "RegDeleteKeyExA";
  }
  // Reached only by a value outside the enumerators; a new Function needs its own case above, or
  // messages will show "?".
  return "?";
}

std::string Describe(std::size_t index, const Call& call, const std::string& what) {
  return "call " + std::to_string(index) + " (" + NameOf(call.function) + "): " + what;
}

}  // namespace recorded

/*
 * Checks the call log of a fake registry after the fact and names the first rule broken, or gives
 * an empty string when all hold. One check follows each handle from being obtained through flush
 * to close and then asks the registry for leftovers; the other looks at access rights and at what
 * follows a failed open or create. Neither changes the registry, so they can run in either order.
 */
#include "tests/fake/call_rules.h"

#include <set>

namespace fake {
namespace {

std::string Describe(std::size_t index, const Call& call, const char* what) {
  return "call " + std::to_string(index) + " (" + NameOf(call.function) + "): " + what;
}

bool ObtainsKey(Function function) {
  return function == Function::RegOpenKeyExA || function == Function::RegCreateKeyExA;
}

}  // namespace

// The sets remember handles by number for the whole log, so this relies on a closed handle's
// number not being handed out again.
std::string HandleRuleBroken(const Registry& registry) {
  const auto& calls = registry.Calls();
  std::set<HKEY> obtained;
  std::set<HKEY> flushed;
  std::set<HKEY> closed;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Call& call = calls[i];
    if (call.obtained != nullptr) {
      obtained.insert(call.obtained);
      continue;
    }
    if (call.function == Function::LoadLibraryA || call.function == Function::GetProcAddress ||
        call.function == Function::FreeLibrary || call.key == nullptr) {
      continue;
    }
    // Predefined roots are not in the set: they may be opened or created under, but not flushed or
    // closed.
    const bool ours = obtained.count(call.key) != 0;
    if (closed.count(call.key) != 0) return Describe(i, call, "uses a handle after its close");
    if (call.function == Function::RegFlushKey) {
      if (!ours) return Describe(i, call, "flushes a handle the call did not obtain");
      // A flush counts whatever its result, so a failed one still permits the close and still
      // forbids a second flush.
      if (!flushed.insert(call.key).second) return Describe(i, call, "flushes a handle twice");
    } else if (call.function == Function::RegCloseKey) {
      if (!ours) return Describe(i, call, "closes a handle the call did not obtain");
      if (flushed.count(call.key) == 0) return Describe(i, call, "closes before flushing");
      closed.insert(call.key);
    }
  }
  // Only obtained handles enter the closed set, so equal sizes mean that each was closed.
  if (closed.size() != obtained.size()) return "a handle was obtained and never closed";
  if (registry.OpenHandleCount() != 0) return "the registry still holds an open handle";
  if (registry.ModuleReferences() != 0) return "a module reference was not given back";
  return std::string();
}

std::string AccessRuleBroken(const Registry& registry) {
  const auto& calls = registry.Calls();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Call& call = calls[i];
    if (ObtainsKey(call.function)) {
      // The number is KEY_ALL_ACCESS (0xF003F) together with KEY_WOW64_64KEY (0x0100).
      if (call.access != 0x000F013F) return Describe(i, call, "does not ask for 0x000F013F");
      // Without a key there is nothing to flush or close, so a failed call must be the last in the
      // log.
      if (call.result != ERROR_SUCCESS && i + 1 != calls.size()) {
        return Describe(i, call, "failed, yet more calls followed");
      }
    }
    if (call.function == Function::RegDeleteKeyExA &&
        (call.access != KEY_WOW64_64KEY || call.reserved != 0)) {
      return Describe(i, call, "is not addressed to the 64-bit view with reserved 0");
    }
  }
  return std::string();
}

}  // namespace fake

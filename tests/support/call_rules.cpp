/*
 * Replays the calls recorded for one export call and reports the first broken rule in words, an
 * empty string meaning that none was. RuleBroken runs the handle, access and close checks in that
 * order and stops at the first complaint. The handle check carries sets of handles and a count of
 * module references through the whole list, while the other two judge calls one at a time.
 */
#include "tests/support/call_rules.h"

#include <map>
#include <set>

namespace recorded {
std::string HandleRuleBroken(const std::vector<Call>& calls) {
  std::map<HMODULE, int> module_references;
  std::set<HKEY> obtained;
  std::set<HKEY> flushed;
  std::set<HKEY> closed;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Call& call = calls[i];
    if (call.function == Function::LoadLibraryA && call.module != nullptr) {
      ++module_references[call.module];
      continue;
    }
    if (call.function == Function::FreeLibrary) {
      // The count is tested before it is lowered: after one load it is 1, which passes and leaves
      // 0, so a second free is reported. A module never loaded starts at 0 and is reported at
      // once.
      if (module_references[call.module]-- <= 0) {
        return Describe(i, call, "frees a module reference the call did not take");
      }
      continue;
    }
    if (call.obtained != nullptr) {
      obtained.insert(call.obtained);
      continue;
    }
    // Failed opens and creates also end up here, having no handle to track.
    if (call.function != Function::RegFlushKey && call.function != Function::RegCloseKey &&
        call.function != Function::RegSetValueExA && call.function != Function::RegDeleteValueA) {
      continue;
    }
    // Only flush and close require this. A value write or delete through another handle passes, as
    // long as that handle was not closed earlier.
    const bool ours = obtained.count(call.key) != 0;
    if (closed.count(call.key) != 0) return Describe(i, call, "uses a handle after its close");
    if (call.function == Function::RegFlushKey) {
      if (!ours) return Describe(i, call, "flushes a handle the call did not obtain");
      if (!flushed.insert(call.key).second) return Describe(i, call, "flushes a handle twice");
    } else if (call.function == Function::RegCloseKey) {
      if (!ours) return Describe(i, call, "closes a handle the call did not obtain");
      if (flushed.count(call.key) == 0) return Describe(i, call, "closes before flushing");
      closed.insert(call.key);
    }
  }
  // Only obtained handles enter closed, so equal sizes mean that each one was closed.
  if (closed.size() != obtained.size()) return "a handle was obtained and never closed";
  for (const auto& [module, references] : module_references) {
    if (references != 0) return "a module reference was not given back";
  }
  return std::string();
}

std::string AccessRuleBroken(const std::vector<Call>& calls) {
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Call& call = calls[i];
    if (RoleOf(call.function) == Role::OpensAKey) {
      if (call.access != kFullAccess64) {
        return Describe(i, call,
                        "access " + std::to_string(call.access) + ", expected " +
                            std::to_string(kFullAccess64));
      }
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

std::string CloseRuleBroken(const std::vector<Call>& calls, std::optional<std::size_t> failed) {
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Call& call = calls[i];
    // An empty failed is unequal to every index, so when no failure was planned any refused close
    // is reported.
    if (call.function == Function::RegCloseKey && call.result != ERROR_SUCCESS && failed != i) {
      return Describe(i, call, "refused by the system");
    }
  }
  return std::string();
}

std::string RuleBroken(const std::vector<Call>& calls, std::optional<std::size_t> failed) {
  std::string broken = HandleRuleBroken(calls);
  if (broken.empty()) broken = AccessRuleBroken(calls);
  if (broken.empty()) broken = CloseRuleBroken(calls, failed);
  return broken;
}

}  // namespace recorded

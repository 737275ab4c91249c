/*
 * Compares the calls an export made with the steps prescribed for it, and works out which steps
 * remain when one of them fails. CallsDiffer handles module releases in a first pass, because
 * their place among the other calls is not fixed, and then matches the rest pairwise in order.
 * Handles are known only at run time, so the steps say which kind of key is due and the loop
 * checks it against the root or the handle obtained earlier. A call's result is not compared.
 */
#include "tests/support/expected_calls.h"

#include <algorithm>

namespace expected {
namespace {

using recorded::Call;
using recorded::Describe;
using recorded::Function;

bool IsModuleRelease(const Step& step) {
  return recorded::RoleOf(step.call.function) == recorded::Role::FreesTheModule;
}

}  // namespace

std::vector<Step> StepsMadeWhenFailing(const std::vector<Step>& steps, std::size_t failing) {
  const auto at = [&](std::size_t index) {
    return steps.begin() + static_cast<std::ptrdiff_t>(index);
  };
  // Keeps the failing step itself, so failing must be a valid index. With create, set, flush and
  // close, a failure at 1 keeps the first two; if the next step allowed is 2, flush and close are
  // added, and if it is 4, nothing is.
  std::vector<Step> made(steps.begin(), at(failing + 1));
  made.insert(made.end(), at(NextAfterFailure(steps, failing)), steps.end());
  return made;
}

std::string CallsDiffer(const std::vector<Step>& all_steps, const std::vector<Call>& all_calls,
                        HKEY root) {
  // The module's release first, on its own: once, after the module's use.
  const std::size_t releases_expected =
      static_cast<std::size_t>(std::count_if(all_steps.begin(), all_steps.end(), IsModuleRelease));
  std::vector<Step> steps;
  for (const Step& step : all_steps) {
    if (!IsModuleRelease(step)) steps.push_back(step);
  }
  std::vector<Call> calls;
  // Position of each kept call in the full recording, for the messages. With a release at index 2,
  // the call recorded at 3 becomes calls[2], yet is still reported as call 3.
  std::vector<std::size_t> index_made;
  HMODULE loaded = nullptr;
  std::size_t releases = 0;
  for (std::size_t i = 0; i < all_calls.size(); ++i) {
    const Call& made = all_calls[i];
    if (made.function == Function::LoadLibraryA) loaded = made.module;
    if (made.function == Function::FreeLibrary) {
      if (++releases > releases_expected) {
        return Describe(i, made, "gives back a module reference it was not to take");
      }
      if (made.module != loaded) return Describe(i, made, "is not given the loaded module");
      for (std::size_t later = i + 1; later < all_calls.size(); ++later) {
        if (recorded::RoleOf(all_calls[later].function) == recorded::Role::UsesTheModule) {
          return Describe(i, made, "comes before a call that uses the module");
        }
      }
      continue;
    }
    calls.push_back(made);
    index_made.push_back(i);
  }
  if (releases < releases_expected) return "the module reference was not given back";

  HKEY obtained = nullptr;
  // Runs to the end of the longer list, so that a missing call and a surplus one are both found.
  // The test for a missing call comes first because calls[i] is read right after it.
  for (std::size_t i = 0; i < steps.size() || i < calls.size(); ++i) {
    if (i >= calls.size()) {
      return std::string(recorded::NameOf(steps[i].call.function)) + " was not called";
    }
    const Call& made = calls[i];
    const std::size_t at = index_made[i];
    if (i >= steps.size()) return Describe(at, made, "was made, and no call was expected");
    const Call& want = steps[i].call;
    if (made.function != want.function) {
      return Describe(
          at, made, std::string("made where ") + recorded::NameOf(want.function) + " was expected");
    }
    switch (steps[i].key) {
      case KeyArgument::kRoot:
        if (made.key != root) return Describe(at, made, "is not given the host's root");
        break;
      // Still null until an open or create has given out a handle, which is noted at the end of
      // the loop body, after that call's own checks.
      case KeyArgument::kObtained:
        if (made.key != obtained) return Describe(at, made, "is not given the obtained handle");
        break;
      case KeyArgument::kNone:
        break;
    }
    if (made.function == Function::GetProcAddress && made.module != loaded) {
      return Describe(at, made, "is not given the loaded module");
    }
    // Both sides are optional, so a null argument differs from any string, even an empty one.
    if (made.text != want.text) {
      return Describe(
          at, made,
          "text " + recorded::Shown(made.text) + ", expected " + recorded::Shown(want.text));
    }
    if (made.reserved != want.reserved) return Describe(at, made, "reserved or options not 0");
    if (made.access != want.access) {
      return Describe(
          at, made,
          "access " + std::to_string(made.access) + ", expected " + std::to_string(want.access));
    }
    if (made.class_given != want.class_given || made.security_given != want.security_given) {
      return Describe(at, made, "a class or security attributes were given");
    }
    if (made.disposition_given != want.disposition_given ||
        made.disposition_preset != want.disposition_preset) {
      return Describe(at, made, "no disposition word preset to 0");
    }
    if (made.type != want.type || made.size != want.size || made.data != want.data) {
      return Describe(at, made, "type, size or data not as expected");
    }
    if (made.obtained != nullptr && obtained == nullptr) obtained = made.obtained;
  }
  return std::string();
}

}  // namespace expected

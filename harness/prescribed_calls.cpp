/*
 * Describes each export as data and can carry that description out. SetText, DeleteValueOf and
 * DeleteKeyAt give either a refusal or a list of steps, built by the small functions from Open to
 * FreeAdvapi32. Replay walks the list: Make performs a step, ResultWhenFailed turns a failure into
 * the export's result, and NextAfterFailure picks the step to continue with. The key handle,
 * module and procedure address are held in Replay and passed by reference, so a step can use only
 * what an earlier one obtained.
 */
#include "harness/prescribed_calls.h"

#include <cstring>

#include "platform/exports.h"
#include "platform/registry.h"

namespace expected {
namespace {

using recorded::Call;
using recorded::Function;
using recorded::kFullAccess64;

// A text of exactly 65534 bytes still passes and 65535 is refused. Null counts as not too long, so
// callers that must refuse null test for it themselves.
bool TooLong(LPCSTR text) { return text != nullptr && std::strlen(text) > kLongestAnsiText; }

// The pointer belongs to the call's own string and is valid only while that call exists unchanged.
LPCSTR TextOf(const Call& call) { return call.text ? call.text->c_str() : nullptr; }

// Makes one step's call, keeping what it obtains for the steps after it.
// Module calls give no code of their own: a null or FALSE is their failure.
LONG Make(const Step& step, HKEY root, HKEY& obtained, HMODULE& module, FARPROC& found) {
  constexpr LONG kModuleCallFailed = -1;
  const Call& call = step.call;
  // Module steps, marked kNone, also land on `obtained` here, which is harmless because their
  // cases below do not use `key`.
  const HKEY key = step.key == KeyArgument::kRoot ? root : obtained;
  switch (call.function) {
    case Function::RegOpenKeyExA:
      return platform::RegOpenKeyExA(key, TextOf(call), call.reserved, call.access, &obtained);
    case Function::RegCreateKeyExA: {
      // The create writes its answer here, so it gets a local copy and the step keeps its preset
      // for another replay.
      DWORD disposition = call.disposition_preset;
      return platform::RegCreateKeyExA(key, TextOf(call), call.reserved, nullptr, 0, call.access,
                                       nullptr, &obtained, &disposition);
    }
    case Function::RegSetValueExA:
      return platform::RegSetValueExA(key, TextOf(call), call.reserved, call.type, call.data.data(),
                                      call.size);
    case Function::RegDeleteValueA:
      return platform::RegDeleteValueA(key, TextOf(call));
    case Function::RegFlushKey:
      return platform::RegFlushKey(key);
    case Function::RegCloseKey:
      return platform::RegCloseKey(key);
    case Function::LoadLibraryA:
      module = platform::LoadLibraryA(TextOf(call));
      return module != nullptr ? ERROR_SUCCESS : kModuleCallFailed;
    case Function::GetProcAddress:
      found = platform::GetProcAddress(module, TextOf(call));
      return found != nullptr ? ERROR_SUCCESS : kModuleCallFailed;
    case Function::RegDeleteKeyExA:
      // Reached only after a look-up that found it, in a well-made prescription.
      if (found == nullptr) return kModuleCallFailed;
      // The access mask comes before the reserved word in this function, the reverse of the order
      // in RegOpenKeyExA.
      return reinterpret_cast<RegDeleteKeyExAFunction>(reinterpret_cast<void (*)()>(found))(
          key, TextOf(call), call.access, call.reserved);
    case Function::FreeLibrary:
      return platform::FreeLibrary(module) ? ERROR_SUCCESS : kModuleCallFailed;
  }
  return kModuleCallFailed;
}

}  // namespace

Step Open(LPCSTR key, OnFailure on_failure) {
  // The key is recorded as null because the root is not known yet; KeyArgument::kRoot makes Replay
  // supply it.
  return {recorded::OpenCall(nullptr, key, 0, kFullAccess64), KeyArgument::kRoot, on_failure,
          Then::kEnds};
}

Step Create(LPCSTR key) {
  // Only its presence and its value 0 are recorded, not its address, so a local variable is
  // enough.
  DWORD disposition = 0;
  return {recorded::CreateCall(nullptr, key, 0, nullptr, 0, kFullAccess64, nullptr, &disposition),
          KeyArgument::kRoot, OnFailure::kPassedUp, Then::kEnds};
}

Step Write(LPCSTR name, DWORD type, std::vector<BYTE> data) {
  return {
      recorded::SetValueCall(nullptr, name, 0, type, data.data(), static_cast<DWORD>(data.size())),
      KeyArgument::kObtained, OnFailure::kPassedUp, Then::kGoesOn};
}

// A value that is already gone is what the caller asked for.
Step DeleteValue(LPCSTR name) {
  return {recorded::DeleteValueCall(nullptr, name), KeyArgument::kObtained, OnFailure::kPassedUp,
          Then::kGoesOn, ERROR_FILE_NOT_FOUND};
}

// Whether a flush or close succeeds changes nothing the export could act on.
Step Flush() {
  return {recorded::FlushCall(nullptr), KeyArgument::kObtained, OnFailure::kIgnored, Then::kGoesOn};
}
Step Close() {
  return {recorded::CloseCall(nullptr), KeyArgument::kObtained, OnFailure::kIgnored, Then::kGoesOn};
}

// A missing advapi32 or RegDeleteKeyExA means no delete, and a reference
// taken is still given back.
Step LoadAdvapi32() {
  // A failed load skips the look-up, the delete and the release, as there is no module to use or
  // free, but the key opened before it must still be flushed and closed.
  return {recorded::LoadLibraryCall("advapi32.dll"), KeyArgument::kNone, OnFailure::kMinusOne,
          Then::kFlushesTheKey};
}
Step LookUpTheDelete() {
  return {recorded::GetProcAddressCall(nullptr, "RegDeleteKeyExA"), KeyArgument::kNone,
          OnFailure::kMinusOne, Then::kFreesTheModule};
}
Step DeleteKey(LPCSTR key) {
  // The delete takes the full path below the root, not the handle opened earlier. If it fails, the
  // module and that handle are still released by the steps after it.
  return {recorded::DeleteKeyCall(nullptr, key, KEY_WOW64_64KEY, 0), KeyArgument::kRoot,
          OnFailure::kPassedUp, Then::kGoesOn};
}
Step FreeAdvapi32() {
  return {recorded::FreeLibraryCall(nullptr), KeyArgument::kNone, OnFailure::kIgnored,
          Then::kGoesOn};
}

// In the steps of DeleteKeyAt, counted from 0, a failed load at 1 continues with the flush at 5,
// and a failed look-up at 2 with the release at 4. A search that finds no such step gives
// steps.size(), which ends the replay.
std::size_t NextAfterFailure(const std::vector<Step>& steps, std::size_t failed) {
  const auto first_from = [&](std::size_t from, Function function) {
    while (from < steps.size() && steps[from].call.function != function) ++from;
    return from;
  };
  switch (steps[failed].then) {
    case Then::kGoesOn:
      break;
    case Then::kEnds:
      return steps.size();
    case Then::kFlushesTheKey:
      return first_from(failed + 1, Function::RegFlushKey);
    case Then::kFreesTheModule:
      return first_from(failed + 1, Function::FreeLibrary);
  }
  return failed + 1;
}

LONG ResultWhenFailed(const Step& step, LONG code) {
  switch (step.on_failure) {
    case OnFailure::kPassedUp:
      return code;
    case OnFailure::kMinusOne:
      return QUORVANE_KEY_NOT_DELETED;
    case OnFailure::kIgnored:
      break;
  }
  return ERROR_SUCCESS;
}

Prescription SetText(LPCSTR key, LPCSTR name, LPCSTR text) {
  // Tested before the lengths, so a null text gives QUORVANE_NO_VALUE even when the key or name is
  // too long.
  if (text == nullptr) return {QUORVANE_NO_VALUE, {}};
  if (TooLong(key) || TooLong(name)) return {ERROR_INVALID_PARAMETER, {}};
  // The size of a REG_SZ value includes its terminating null, hence the + 1: "abc" is written as 4
  // bytes and an empty text as 1.
  return {ERROR_SUCCESS,
          {Create(key), Write(name, REG_SZ, std::vector<BYTE>(text, text + std::strlen(text) + 1)),
           Flush(), Close()}};
}

Prescription DeleteValueOf(LPCSTR key, LPCSTR name) {
  // A null key or name is not refused here and goes on to the platform call as null.
  if (TooLong(key) || TooLong(name)) return {ERROR_INVALID_PARAMETER, {}};
  return {ERROR_SUCCESS, {Open(key, OnFailure::kPassedUp), DeleteValue(name), Flush(), Close()}};
}

Prescription DeleteKeyAt(LPCSTR key) {
  // The null test has to come first, since the next one reads the first character.
  if (key == nullptr || *key == '\0' || TooLong(key)) return {ERROR_INVALID_PARAMETER, {}};
  // The key is still open while it is deleted; Windows removes a deleted key only when its last
  // handle is closed, so the final close matters to the result.
  return {ERROR_SUCCESS,
          {Open(key, OnFailure::kMinusOne), LoadAdvapi32(), LookUpTheDelete(), DeleteKey(key),
           FreeAdvapi32(), Flush(), Close()}};
}

LONG Replay(const Prescription& prescription, HKEY root) {
  if (prescription.refusal != ERROR_SUCCESS) return prescription.refusal;
  const std::vector<Step>& steps = prescription.steps;
  HKEY obtained = nullptr;
  HMODULE module = nullptr;
  FARPROC found = nullptr;
  LONG result = ERROR_SUCCESS;
  std::size_t i = 0;
  while (i < steps.size()) {
    const Step& step = steps[i];
    const LONG answer = Make(step, root, obtained, module, found);
    // For steps that name no such code, also_done is ERROR_SUCCESS and the second test adds
    // nothing. For DeleteValue it lets ERROR_FILE_NOT_FOUND pass as success.
    if (answer == ERROR_SUCCESS || answer == step.also_done) {
      ++i;
      continue;
    }
    // The first failure the export acts on gives its result.
    if (result == ERROR_SUCCESS) result = ResultWhenFailed(step, answer);
    i = NextAfterFailure(steps, i);
  }
  return result;
}

}  // namespace expected

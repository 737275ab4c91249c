/*
 * Swaps a module's import entries for wrappers that log a call, fail it if it is the chosen one,
 * and otherwise forward it through `originals`. In a wrapper, Begin adds the log entry,
 * InjectedCode decides on failure, and Finish stores the result on its way back to the caller.
 * Begin gives null on threads other than the recording one, and their calls pass straight through.
 * RegDeleteKeyExA is caught where GetProcAddress looks it up: FindProcedure hands out DeleteKey in
 * its place. The log and the chosen failure are shared by the whole file, so a second recording
 * would overwrite the first one's.
 */
#include "tests/wine/import_recorder.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "harness/import_table.h"

namespace {

using recorded::Call;

// The real functions, as the DLL's import table held them, by their verbs.
struct Originals {
// The names are spelled as declarations, which parentheses would break.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define QUORVANE_ORIGINAL(dll, name, verb, role, result, parameters, arguments) \
  decltype(&::name) verb = nullptr;
  // One pointer for each function in the shared list, typed from the system's declaration. The
  // constructor builds its redirects from the same list, so the two stay in step.
  QUORVANE_IMPORTED_FUNCTIONS(QUORVANE_ORIGINAL)
#undef QUORVANE_ORIGINAL
  // NOLINTEND(bugprone-macro-parentheses)
};
Originals originals;
// Whatever GetProcAddress last gave for RegDeleteKeyExA.
std::atomic<decltype(&::RegDeleteKeyExA)> real_delete_key{nullptr};

// Zero is no running thread's id, so it means that nothing is recorded.
std::atomic<DWORD> recording_thread{0};
// The wrappers touch this without a lock because Begin turns other threads away first.
std::vector<Call> calls;
std::optional<Failure> failure;

// The log entry for a call on the recording thread, or null elsewhere.
Call* Begin(Call call) {
  // The pointer returned below leads into `calls` and holds only until the next push_back, so a
  // wrapper must not keep it beyond its own call.
  if (recording_thread.load() != GetCurrentThreadId()) return nullptr;
  calls.push_back(std::move(call));
  return &calls.back();
}

// The code the recorded call fails with, when it is the one chosen to fail.
std::optional<LONG> InjectedCode(const Call* call) {
  // Begin has already added this call, so its index is the size less one: with an index of 2, the
  // third call logged fails.
  if (call == nullptr || !failure || failure->index != calls.size() - 1) return std::nullopt;
  return failure->code;
}

LONG Finish(Call* call, LONG result) {
  if (call != nullptr) call->result = result;
  return result;
}

LONG WINAPI Open(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, PHKEY result) {
  Call* call = Begin(recorded::OpenCall(key, sub_key, options, access));
  if (const auto code = InjectedCode(call)) return Finish(call, *code);
  const LONG answer = originals.Open(key, sub_key, options, access, result);
  // The handle is read only after success; on failure the system need not have set *result.
  if (call != nullptr && answer == ERROR_SUCCESS) call->obtained = *result;
  return Finish(call, answer);
}

LONG WINAPI Create(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options,
                   REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                   LPDWORD disposition) {
  Call* call = Begin(recorded::CreateCall(key, sub_key, reserved, key_class, options, access,
                                          security, disposition));
  if (const auto code = InjectedCode(call)) return Finish(call, *code);
  const LONG answer = originals.Create(key, sub_key, reserved, key_class, options, access, security,
                                       result, disposition);
  if (call != nullptr && answer == ERROR_SUCCESS) call->obtained = *result;
  return Finish(call, answer);
}

LONG WINAPI WriteValue(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size) {
  Call* call = Begin(recorded::SetValueCall(key, name, reserved, type, data, size));
  if (const auto code = InjectedCode(call)) return Finish(call, *code);
  return Finish(call, originals.WriteValue(key, name, reserved, type, data, size));
}

LONG WINAPI DeleteValue(HKEY key, LPCSTR name) {
  Call* call = Begin(recorded::DeleteValueCall(key, name));
  if (const auto code = InjectedCode(call)) return Finish(call, *code);
  return Finish(call, originals.DeleteValue(key, name));
}

LONG WINAPI Flush(HKEY key) {
  Call* call = Begin(recorded::FlushCall(key));
  if (const auto code = InjectedCode(call)) return Finish(call, *code);
  return Finish(call, originals.Flush(key));
}

LONG WINAPI Close(HKEY key) {
  Call* call = Begin(recorded::CloseCall(key));
  const LONG answer = originals.Close(key);
  const auto code = InjectedCode(call);
  return Finish(call, code ? *code : answer);
}

LONG WINAPI DeleteKey(HKEY key, LPCSTR sub_key, REGSAM access, DWORD reserved) {
  Call* call = Begin(recorded::DeleteKeyCall(key, sub_key, access, reserved));
  if (const auto code = InjectedCode(call)) return Finish(call, *code);
  // FindProcedure stores the real address before it hands out this wrapper, so the pointer is set
  // by the time a call arrives.
  return Finish(call, real_delete_key.load()(key, sub_key, access, reserved));
}

HMODULE WINAPI LoadDll(LPCSTR file_name) {
  Call* call = Begin(recorded::LoadLibraryCall(file_name));
  // Only the presence of a code counts here, since LoadLibraryA reports failure by returning null.
  if (InjectedCode(call)) return nullptr;
  const HMODULE module = originals.LoadDll(file_name);
  if (call != nullptr) call->module = module;
  return module;
}

FARPROC WINAPI FindProcedure(HMODULE module, LPCSTR name) {
  Call* call = Begin(recorded::GetProcAddressCall(module, name));
  if (InjectedCode(call)) return nullptr;
  const FARPROC found = originals.FindProcedure(module, name);
  // Success is logged as 1 and not as the address, which can change from run to run.
  if (found != nullptr && call != nullptr) call->result = 1;
  // Threads that are not recorded have no log entry, so they get the real function and not the
  // wrapper.
  if (found != nullptr && call != nullptr && call->text == "RegDeleteKeyExA") {
    real_delete_key =
        reinterpret_cast<decltype(&::RegDeleteKeyExA)>(reinterpret_cast<void (*)()>(found));
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&DeleteKey));
  }
  return found;
}

BOOL WINAPI FreeDll(HMODULE module) {
  Call* call = Begin(recorded::FreeLibraryCall(module));
  const BOOL freed = originals.FreeDll(module);
  // The BOOL goes through Finish as a LONG, so an injected failure is logged as 0.
  return Finish(call, InjectedCode(call) ? FALSE : freed);
}

struct Redirect {
  const char* name;
  void* wrapper;
  void** original;
};

// Lets function pointers of different types share one table of void* slots; this relies on both
// kinds of pointer having the same size.
template <typename Pointer>
void** Slot(Pointer& pointer) {
  return reinterpret_cast<void**>(&pointer);
}

// Import table pages may be read-only once the module is loaded, so the page is made writable for
// the store and then given back its earlier protection.
void Write(DWORD& entry, DWORD value) {
  DWORD protection = 0;
  VirtualProtect(&entry, sizeof entry, PAGE_READWRITE, &protection);
  entry = value;
  VirtualProtect(&entry, sizeof entry, protection, &protection);
}

}  // namespace

ImportRecording::ImportRecording(HMODULE module, std::optional<Failure> failing) {
  const Redirect redirects[] = {
// A function is named, and its address taken, by name, which parentheses
// would break.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define QUORVANE_REDIRECT(dll, name, verb, role, result, parameters, arguments) \
  {#name, reinterpret_cast<void*>(&verb), Slot(originals.verb)},
      QUORVANE_IMPORTED_FUNCTIONS(QUORVANE_REDIRECT)
#undef QUORVANE_REDIRECT
      // NOLINTEND(bugprone-macro-parentheses)
  };
  // Every name starts as missing and is struck off when its import is found; what remains is what
  // Missing() reports.
  for (const Redirect& redirect : redirects) missing_.push_back(redirect.name);

  ForEachImportByName(module, [&](const char* name, DWORD& entry) {
    for (const Redirect& redirect : redirects) {
      if (std::strcmp(name, redirect.name) != 0) continue;
      *redirect.original = reinterpret_cast<void*>(entry);
      // The original is saved here and in `originals` before the entry changes, so a call from
      // another thread can be forwarded as soon as the wrapper is in place.
      redirected_.push_back({&entry, entry});
      Write(entry, reinterpret_cast<DWORD>(redirect.wrapper));
      missing_.erase(std::remove(missing_.begin(), missing_.end(), redirect.name), missing_.end());
    }
  });
  calls.clear();
  failure = failing;
  // Set last, when the log is empty and the failure is in place, so index 0 is the first call made
  // after construction.
  recording_thread = GetCurrentThreadId();
}

ImportRecording::~ImportRecording() {
  // Recording stops before the entries are restored. A DeleteKey pointer the module still holds
  // keeps forwarding, but logs nothing.
  recording_thread = 0;
  failure.reset();
  for (const Redirected& redirected : redirected_) Write(*redirected.entry, redirected.original);
}

std::vector<recorded::Call> ImportRecording::Calls() const { return calls; }

#include "tests/wine/import_recorder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

#include "tests/host/import_table.h"

namespace import_recorder {
namespace {

using recorded::Call;
using recorded::Function;

// The real functions, as the DLL's import table held them.
struct Originals {
  decltype(&::RegOpenKeyExA) open = nullptr;
  decltype(&::RegCreateKeyExA) create = nullptr;
  decltype(&::RegSetValueExA) set_value = nullptr;
  decltype(&::RegDeleteValueA) delete_value = nullptr;
  decltype(&::RegFlushKey) flush = nullptr;
  decltype(&::RegCloseKey) close = nullptr;
  decltype(&::LoadLibraryA) load_library = nullptr;
  decltype(&::GetProcAddress) get_proc_address = nullptr;
  decltype(&::FreeLibrary) free_library = nullptr;
};
Originals originals;
// Whatever GetProcAddress last gave for RegDeleteKeyExA.
std::atomic<decltype(&::RegDeleteKeyExA)> real_delete_key{nullptr};

std::atomic<DWORD> recording_thread{0};
std::vector<Call> calls;
std::optional<Function> fail_function;
LONG fail_code = 0;

// The log entry for a call on the recording thread, or null elsewhere.
Call* Begin(Function function, HKEY key, LPCSTR text) {
  if (recording_thread.load() != GetCurrentThreadId()) return nullptr;
  Call call;
  call.function = function;
  call.key = key;
  if (text != nullptr && HIWORD(reinterpret_cast<ULONG_PTR>(text)) != 0) call.text = text;
  calls.push_back(std::move(call));
  return &calls.back();
}

// Whether the recorded call is the one chosen to fail; it fails only once.
bool Fails(const Call* call) {
  if (call == nullptr || !fail_function || *fail_function != call->function) return false;
  fail_function.reset();
  return true;
}

LONG Finish(Call* call, LONG result) {
  if (call != nullptr) call->result = result;
  return result;
}

LONG WINAPI Open(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, PHKEY result) {
  Call* call = Begin(Function::RegOpenKeyExA, key, sub_key);
  if (call != nullptr) {
    call->reserved = options;
    call->access = access;
  }
  if (Fails(call)) return Finish(call, fail_code);
  const LONG answer = originals.open(key, sub_key, options, access, result);
  if (call != nullptr && answer == ERROR_SUCCESS) call->obtained = *result;
  return Finish(call, answer);
}

LONG WINAPI Create(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options,
                   REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                   LPDWORD disposition) {
  Call* call = Begin(Function::RegCreateKeyExA, key, sub_key);
  if (call != nullptr) {
    call->reserved = reserved | options;
    call->access = access;
    call->class_given = key_class != nullptr;
    call->security_given = security != nullptr;
    call->disposition_given = disposition != nullptr;
    if (disposition != nullptr) call->disposition_preset = *disposition;
  }
  if (Fails(call)) return Finish(call, fail_code);
  const LONG answer = originals.create(key, sub_key, reserved, key_class, options, access, security,
                                       result, disposition);
  if (call != nullptr && answer == ERROR_SUCCESS) call->obtained = *result;
  return Finish(call, answer);
}

LONG WINAPI SetValue(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                     DWORD size) {
  Call* call = Begin(Function::RegSetValueExA, key, name);
  if (call != nullptr) {
    call->reserved = reserved;
    call->type = type;
    call->size = size;
    if (data != nullptr && size <= 64) call->data.assign(data, data + size);
  }
  if (Fails(call)) return Finish(call, fail_code);
  return Finish(call, originals.set_value(key, name, reserved, type, data, size));
}

LONG WINAPI DeleteValue(HKEY key, LPCSTR name) {
  Call* call = Begin(Function::RegDeleteValueA, key, name);
  if (Fails(call)) return Finish(call, fail_code);
  return Finish(call, originals.delete_value(key, name));
}

LONG WINAPI Flush(HKEY key) {
  Call* call = Begin(Function::RegFlushKey, key, nullptr);
  if (Fails(call)) return Finish(call, fail_code);
  return Finish(call, originals.flush(key));
}

LONG WINAPI Close(HKEY key) {
  Call* call = Begin(Function::RegCloseKey, key, nullptr);
  const LONG answer = originals.close(key);
  return Finish(call, Fails(call) ? fail_code : answer);
}

LONG WINAPI DeleteKey(HKEY key, LPCSTR sub_key, REGSAM access, DWORD reserved) {
  Call* call = Begin(Function::RegDeleteKeyExA, key, sub_key);
  if (call != nullptr) {
    call->access = access;
    call->reserved = reserved;
  }
  if (Fails(call)) return Finish(call, fail_code);
  return Finish(call, real_delete_key.load()(key, sub_key, access, reserved));
}

HMODULE WINAPI LoadLibraryWrapper(LPCSTR file_name) {
  Call* call = Begin(Function::LoadLibraryA, nullptr, file_name);
  if (Fails(call)) return nullptr;
  const HMODULE module = originals.load_library(file_name);
  if (call != nullptr) call->module = module;
  return module;
}

FARPROC WINAPI GetProc(HMODULE module, LPCSTR name) {
  Call* call = Begin(Function::GetProcAddress, nullptr, name);
  if (call != nullptr) call->module = module;
  if (Fails(call)) return nullptr;
  const FARPROC found = originals.get_proc_address(module, name);
  if (found != nullptr && call != nullptr) call->result = 1;
  if (found != nullptr && call != nullptr && call->text == "RegDeleteKeyExA") {
    real_delete_key =
        reinterpret_cast<decltype(&::RegDeleteKeyExA)>(reinterpret_cast<void (*)()>(found));
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&DeleteKey));
  }
  return found;
}

BOOL WINAPI FreeLibraryWrapper(HMODULE module) {
  Call* call = Begin(Function::FreeLibrary, nullptr, nullptr);
  if (call != nullptr) call->module = module;
  const BOOL freed = originals.free_library(module);
  return Fails(call) ? FALSE : freed;
}

struct Redirect {
  const char* name;
  void* wrapper;
  void** original;
};

template <typename Pointer>
void** Slot(Pointer& pointer) {
  return reinterpret_cast<void**>(&pointer);
}

}  // namespace

std::vector<std::string> Install(HMODULE module) {
  const Redirect redirects[] = {
      {"RegOpenKeyExA", reinterpret_cast<void*>(&Open), Slot(originals.open)},
      {"RegCreateKeyExA", reinterpret_cast<void*>(&Create), Slot(originals.create)},
      {"RegSetValueExA", reinterpret_cast<void*>(&SetValue), Slot(originals.set_value)},
      {"RegDeleteValueA", reinterpret_cast<void*>(&DeleteValue), Slot(originals.delete_value)},
      {"RegFlushKey", reinterpret_cast<void*>(&Flush), Slot(originals.flush)},
      {"RegCloseKey", reinterpret_cast<void*>(&Close), Slot(originals.close)},
      {"LoadLibraryA", reinterpret_cast<void*>(&LoadLibraryWrapper), Slot(originals.load_library)},
      {"GetProcAddress", reinterpret_cast<void*>(&GetProc), Slot(originals.get_proc_address)},
      {"FreeLibrary", reinterpret_cast<void*>(&FreeLibraryWrapper), Slot(originals.free_library)},
  };
  std::vector<std::string> missing;
  for (const Redirect& redirect : redirects) missing.push_back(redirect.name);

  ForEachImportByName(module, [&](const char* name, DWORD& entry) {
    for (const Redirect& redirect : redirects) {
      if (std::strcmp(name, redirect.name) != 0) continue;
      DWORD protection = 0;
      VirtualProtect(&entry, sizeof entry, PAGE_READWRITE, &protection);
      *redirect.original = reinterpret_cast<void*>(entry);
      entry = reinterpret_cast<DWORD>(redirect.wrapper);
      VirtualProtect(&entry, sizeof entry, protection, &protection);
      missing.erase(std::remove(missing.begin(), missing.end(), redirect.name), missing.end());
    }
  });
  return missing;
}

void Start() {
  calls.clear();
  fail_function.reset();
  recording_thread = GetCurrentThreadId();
}

void FailFirst(Function function, LONG code) {
  fail_function = function;
  fail_code = code;
}

std::vector<Call> Stop() {
  recording_thread = 0;
  fail_function.reset();
  return std::move(calls);
}

}  // namespace import_recorder

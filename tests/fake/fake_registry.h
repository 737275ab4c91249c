#pragma once
// A registry of our own for the native build: it stands behind the platform
// functions, keeps keys and values in a 64-bit and a 32-bit view, hands out
// handles, records every call with its arguments, and fails any one call on
// request.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness/call_log.h"
#include "platform/registry.h"
#include "tests/support/registry_value.h"
#include "tests/support/view.h"

namespace fake {

// Predefined roots, as the host would pass them.
HKEY LocalMachine();
HKEY CurrentUser();

class Registry {
 public:
  // The one the platform functions use; Reset() empties it between tests.
  static Registry& Instance();
  void Reset();

  // Arranging and reading back, without going through the recorded calls.
  void CreateKey(View view, HKEY root, const std::string& path);
  void SetValue(View view, HKEY root, const std::string& path, const std::string& name,
                RegistryValue value);
  bool KeyExists(View view, HKEY root, const std::string& path) const;
  std::optional<RegistryValue> GetValue(View view, HKEY root, const std::string& path,
                                        const std::string& name) const;
  std::size_t KeyCount() const { return keys_.size(); }

  // The call with this index (0 is the first since Reset) fails with `code`:
  // an open or create gives no handle, a write or delete changes nothing,
  // LoadLibraryA and GetProcAddress give null. A failed close still gives the
  // handle back: there is nothing more a caller could do with it.
  void FailCall(std::size_t index, LONG code);

  // Forgets the recorded calls and any failure asked for, keeping the keys;
  // call indexes then count from the next call.
  void ClearCalls();

  const std::vector<recorded::Call>& Calls() const { return calls_; }
  std::size_t OpenHandleCount() const { return handles_.size(); }
  int ModuleReferences() const { return module_references_; }

  // What the platform functions do, each under its verb in platform/registry.h,
  // and the key delete that GetProcAddress hands out.
#define QUORVANE_FAKE_VERB(dll, name, verb, role, result, parameters, arguments) \
  result verb parameters;
  QUORVANE_IMPORTED_FUNCTIONS(QUORVANE_FAKE_VERB)
#undef QUORVANE_FAKE_VERB
  LONG DeleteKeyEx(HKEY key, LPCSTR sub_key, REGSAM access, DWORD reserved);

 private:
  struct KeyId {
    View view;
    HKEY root;
    std::string path;  // lower case, components joined by one backslash
    bool operator<(const KeyId& other) const;
  };
  struct KeyData {
    std::map<std::string, RegistryValue> values;  // by lower-case name
  };

  recorded::Call& Record(recorded::Call call);
  std::optional<LONG> InjectedFailure();
  // The key that `key` and `sub_key` name together, or nothing when `key` is
  // neither a root nor an open handle.
  std::optional<KeyId> Resolve(HKEY key, LPCSTR sub_key, REGSAM access) const;
  static KeyId Make(View view, HKEY root, const std::string& path);
  HKEY Hand(const KeyId& id);

  std::map<KeyId, KeyData> keys_;
  std::map<HKEY, KeyId> handles_;
  std::vector<recorded::Call> calls_;
  std::optional<std::size_t> fail_index_;
  LONG fail_code_ = 0;
  std::size_t next_handle_ = 0;
  int module_references_ = 0;
};

}  // namespace fake

/*
 * Keeps a registry in memory and answers the platform functions from it. The macro at the end
 * sends each function to the one Registry instance, where its verb records the call first, then
 * gives the scheduled failure or works on the maps, and notes the outcome in the record. Handles
 * map to a key's view, root and path, not to its data, so a handle can outlive its key. Tests
 * arrange and read the same maps through methods that record nothing.
 */
#include "tests/fake/fake_registry.h"

#include <cstdint>
#include <tuple>

namespace fake {
namespace {

using recorded::Call;

constexpr LONG kErrorKeyDeleted = 1018;

HKEY HandleFromNumber(std::uintptr_t number) { return reinterpret_cast<HKEY>(number); }

// Folds ASCII letters only, whatever the locale; other bytes stay as they are.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Lower case, with empty components dropped: "A\\\\b\\" becomes "a\\b".
std::string Normalize(const std::string& path) {
  std::string normal;
  std::string component;
  // Runs one step past the last character, so the end of the path closes the last component just
  // as a backslash would.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\') {
      if (!component.empty()) {
        if (!normal.empty()) normal += '\\';
        normal += Lower(component);
      }
      component.clear();
    } else {
      component += path[i];
    }
  }
  return normal;
}

std::string Join(const std::string& base, const std::string& sub) {
  if (base.empty()) return sub;
  if (sub.empty()) return base;
  return base + '\\' + sub;
}

// The 64-bit flag wins if both are set; with neither, the caller's default decides.
View ViewFor(REGSAM access, View otherwise) {
  if (access & KEY_WOW64_64KEY) return View::k64;
  if (access & KEY_WOW64_32KEY) return View::k32;
  return otherwise;
}

// A mere token: it is compared with what callers pass back and never dereferenced.
HMODULE Advapi32Module() { return reinterpret_cast<HMODULE>(HandleFromNumber(0x7f000000)); }

// A free function with the Windows signature, since FindProcedure must hand out a plain function
// pointer and a member function can't be one.
LONG WINAPI RecordedRegDeleteKeyExA(HKEY key, LPCSTR sub_key, REGSAM access, DWORD reserved) {
  return Registry::Instance().DeleteKeyEx(key, sub_key, access, reserved);
}

}  // namespace

HKEY LocalMachine() { return HandleFromNumber(0x80000002u); }
HKEY CurrentUser() { return HandleFromNumber(0x80000001u); }

// The order matters beyond the map's needs: within one view and root, keys sort by path, and
// DeleteKeyEx finds subkeys that way.
bool Registry::KeyId::operator<(const KeyId& other) const {
  return std::tie(view, root, path) < std::tie(other.view, other.root, other.path);
}

Registry& Registry::Instance() {
  static Registry registry;
  return registry;
}

void Registry::Reset() { *this = Registry(); }

Registry::KeyId Registry::Make(View view, HKEY root, const std::string& path) {
  return KeyId{view, root, Normalize(path)};
}

void Registry::CreateKey(View view, HKEY root, const std::string& path) {
  const KeyId id = Make(view, root, path);
  std::string prefix;
  std::size_t start = 0;
  // Creates each ancestor as well: "app\sub\deep" adds "app", "app\sub" and then the whole path.
  // Indexing the map leaves the values of existing keys alone, and an empty path adds nothing.
  while (start < id.path.size()) {
    std::size_t end = id.path.find('\\', start);
    if (end == std::string::npos) end = id.path.size();
    prefix = id.path.substr(0, end);
    keys_[KeyId{view, root, prefix}];
    start = end + 1;
  }
}

void Registry::SetValue(View view, HKEY root, const std::string& path, const std::string& name,
                        RegistryValue value) {
  CreateKey(view, root, path);
  keys_[Make(view, root, path)].values[Lower(name)] = std::move(value);
}

bool Registry::KeyExists(View view, HKEY root, const std::string& path) const {
  const KeyId id = Make(view, root, path);
  // A root exists even while it has no entry in the map.
  return id.path.empty() || keys_.count(id) != 0;
}

std::optional<RegistryValue> Registry::GetValue(View view, HKEY root, const std::string& path,
                                                const std::string& name) const {
  const auto key = keys_.find(Make(view, root, path));
  if (key == keys_.end()) return std::nullopt;
  const auto value = key->second.values.find(Lower(name));
  if (value == key->second.values.end()) return std::nullopt;
  return value->second;
}

void Registry::ClearCalls() {
  calls_.clear();
  fail_index_.reset();
}

void Registry::FailCall(std::size_t index, LONG code) {
  fail_index_ = index;
  fail_code_ = code;
}

// The reference points into the vector and holds only until the next call is recorded. Each verb
// records once, at its start, and may then fill in the result.
recorded::Call& Registry::Record(recorded::Call call) {
  calls_.push_back(std::move(call));
  return calls_.back();
}

std::optional<LONG> Registry::InjectedFailure() {
  // The current call is the last one recorded, so this must run after Record; before any call the
  // subtraction would wrap around. For the third call the size is 3 and index 2 matches.
  if (fail_index_ && *fail_index_ == calls_.size() - 1) return fail_code_;
  return std::nullopt;
}

std::optional<Registry::KeyId> Registry::Resolve(HKEY key, LPCSTR sub_key, REGSAM access) const {
  const std::string sub = sub_key == nullptr ? std::string() : std::string(sub_key);
  if (key == LocalMachine() || key == CurrentUser()) {
    // Below a root a call without a view flag lands in the 32-bit view, as for a 32-bit process,
    // so code that forgets the flag shows up in the wrong view.
    return Make(ViewFor(access, View::k32), key, sub);
  }
  const auto handle = handles_.find(key);
  if (handle == handles_.end()) return std::nullopt;
  const KeyId& base = handle->second;
  // A handle passes on its own view unless the access names another.
  return Make(ViewFor(access, base.view), base.root, Join(base.path, sub));
}

HKEY Registry::Hand(const KeyId& id) {
  // Numbers grow by 4 (0x1004, 0x1008, ...) and are not reused before Reset, so a closed handle
  // stays unknown instead of naming a newer key.
  next_handle_ += 4;
  const HKEY handle = HandleFromNumber(0x1000 + next_handle_);
  handles_[handle] = id;
  return handle;
}

LONG Registry::Open(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, PHKEY result) {
  Call& call = Record(recorded::OpenCall(key, sub_key, options, access));
  call.result = [&]() -> LONG {
    if (const auto failure = InjectedFailure()) return *failure;
    const auto id = Resolve(key, sub_key, access);
    if (!id) return ERROR_INVALID_HANDLE;
    if (!KeyExists(id->view, id->root, id->path)) return ERROR_FILE_NOT_FOUND;
    *result = call.obtained = Hand(*id);
    return ERROR_SUCCESS;
  }();
  return call.result;
}

LONG Registry::Create(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options,
                      REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                      LPDWORD disposition) {
  Call& call = Record(recorded::CreateCall(key, sub_key, reserved, key_class, options, access,
                                           security, disposition));
  call.result = [&]() -> LONG {
    const auto id = Resolve(key, sub_key, access);
    if (const auto failure = InjectedFailure()) return *failure;
    if (!id) return ERROR_INVALID_HANDLE;
    // This has to come before CreateKey, after which any key would look like an existing one.
    if (disposition != nullptr) {
      *disposition =
          KeyExists(id->view, id->root, id->path) ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    }
    CreateKey(id->view, id->root, id->path);
    *result = call.obtained = Hand(*id);
    return ERROR_SUCCESS;
  }();
  return call.result;
}

LONG Registry::WriteValue(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                          DWORD size) {
  Call& call = Record(recorded::SetValueCall(key, name, reserved, type, data, size));
  call.result = [&]() -> LONG {
    if (const auto failure = InjectedFailure()) return *failure;
    const auto handle = handles_.find(key);
    if (handle == handles_.end()) return ERROR_INVALID_HANDLE;
    const auto stored = keys_.find(handle->second);
    // The key may have been deleted while the handle stayed open. Without this check the indexing
    // below would bring it back to life. An empty path is a root, which may lack an entry until
    // its first value.
    if (stored == keys_.end() && !handle->second.path.empty()) return kErrorKeyDeleted;
    // A name absent from the record counts as the empty one, so both reach the default value.
    keys_[handle->second].values[Lower(call.text.value_or(""))] = RegistryValue{type, call.data};
    return ERROR_SUCCESS;
  }();
  return call.result;
}

LONG Registry::DeleteValue(HKEY key, LPCSTR name) {
  Call& call = Record(recorded::DeleteValueCall(key, name));
  call.result = [&]() -> LONG {
    if (const auto failure = InjectedFailure()) return *failure;
    const auto handle = handles_.find(key);
    if (handle == handles_.end()) return ERROR_INVALID_HANDLE;
    const auto stored = keys_.find(handle->second);
    // Deleting through a handle whose key is gone reports a missing file, where a write reports
    // the deleted key.
    if (stored == keys_.end()) return ERROR_FILE_NOT_FOUND;
    return stored->second.values.erase(Lower(call.text.value_or(""))) == 1 ? ERROR_SUCCESS
                                                                           : ERROR_FILE_NOT_FOUND;
  }();
  return call.result;
}

LONG Registry::Flush(HKEY key) {
  Call& call = Record(recorded::FlushCall(key));
  call.result = [&]() -> LONG {
    if (const auto failure = InjectedFailure()) return *failure;
    return handles_.count(key) != 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
  }();
  return call.result;
}

LONG Registry::Close(HKEY key) {
  Call& call = Record(recorded::CloseCall(key));
  const std::optional<LONG> failure = InjectedFailure();
  // The handle goes even when a failure is scheduled, so a failed close leaves nothing open.
  const bool was_open = handles_.erase(key) == 1;
  call.result = failure ? *failure : was_open ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
  return call.result;
}

HMODULE Registry::LoadDll(LPCSTR file_name) {
  Call& call = Record(recorded::LoadLibraryCall(file_name));
  // The null test must precede Lower, which would build a string from the pointer. The file name
  // is compared without regard to case.
  if (InjectedFailure() || file_name == nullptr || Lower(file_name) != "advapi32.dll") {
    return nullptr;
  }
  ++module_references_;
  return call.module = Advapi32Module();
}

FARPROC Registry::FindProcedure(HMODULE module, LPCSTR name) {
  Call& call = Record(recorded::GetProcAddressCall(module, name));
  // The module must still be referenced at this point, and unlike the file name the procedure name
  // has to match exactly.
  if (InjectedFailure() || module != Advapi32Module() || module_references_ == 0 || !call.text ||
      *call.text != "RegDeleteKeyExA") {
    return nullptr;
  }
  call.result = 1;
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&RecordedRegDeleteKeyExA));
}

BOOL Registry::FreeDll(HMODULE module) {
  Call& call = Record(recorded::FreeLibraryCall(module));
  if (module != Advapi32Module() || module_references_ == 0) return 0;
  // As in Close, a scheduled failure changes only the result; the reference is given back
  // regardless.
  --module_references_;
  call.result = InjectedFailure() ? 0 : 1;
  return call.result;
}

LONG Registry::DeleteKeyEx(HKEY key, LPCSTR sub_key, REGSAM access, DWORD reserved) {
  Call& call = Record(recorded::DeleteKeyCall(key, sub_key, access, reserved));
  call.result = [&]() -> LONG {
    if (const auto failure = InjectedFailure()) return *failure;
    const auto id = Resolve(key, sub_key, access);
    if (!id) return ERROR_INVALID_HANDLE;
    if (id->path.empty()) return ERROR_ACCESS_DENIED;
    if (keys_.count(*id) == 0) return ERROR_FILE_NOT_FOUND;
    // The trailing backslash makes the search start right where subkeys would sort. For "app" it
    // looks from "app\", which skips "app2", since '2' sorts before the backslash, and finds
    // "app\sub" if there is one.
    const KeyId first_child{id->view, id->root, id->path + '\\'};
    const auto next = keys_.lower_bound(first_child);
    // The entry found may belong to another root, view or unrelated path, so all three are
    // compared before it counts as a subkey.
    if (next != keys_.end() && next->first.view == id->view && next->first.root == id->root &&
        next->first.path.compare(0, first_child.path.size(), first_child.path) == 0) {
      return ERROR_ACCESS_DENIED;
    }
    // The values go with the key, while handles to it remain and must still be closed.
    keys_.erase(*id);
    return ERROR_SUCCESS;
  }();
  return call.result;
}

}  // namespace fake

// The platform functions of the native build, bound to the fake.
namespace platform {
// Defines one platform function for each entry of the list; the arguments come already in
// parentheses, so they follow the verb directly.
#define QUORVANE_FAKE_ENTRY(dll, name, verb, role, result, parameters, arguments) \
  result name parameters { return fake::Registry::Instance().verb arguments; }
QUORVANE_IMPORTED_FUNCTIONS(QUORVANE_FAKE_ENTRY)
#undef QUORVANE_FAKE_ENTRY
}  // namespace platform

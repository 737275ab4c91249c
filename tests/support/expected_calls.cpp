#include "tests/support/expected_calls.h"

#include <limits>

namespace expected {
namespace {

using recorded::Call;
using recorded::Describe;
using recorded::Function;
using recorded::kFullAccess64;

constexpr std::size_t kAllTheRest = std::numeric_limits<std::size_t>::max();

Call Made(Function function) {
  Call call;
  call.function = function;
  return call;
}

Step Open(const std::string& key, OnFailure on_failure) {
  Call call = Made(Function::RegOpenKeyExA);
  call.text = key;
  call.access = kFullAccess64;
  return {call, KeyArgument::kRoot, on_failure, kAllTheRest};
}

Step Create(const std::string& key) {
  Call call = Made(Function::RegCreateKeyExA);
  call.text = key;
  call.access = kFullAccess64;
  call.disposition_given = true;
  return {call, KeyArgument::kRoot, OnFailure::kPassedUp, kAllTheRest};
}

Step Write(const char* name, DWORD type, std::vector<BYTE> data) {
  Call call = Made(Function::RegSetValueExA);
  call.text = name;
  call.type = type;
  call.size = static_cast<DWORD>(data.size());
  call.data = std::move(data);
  return {call, KeyArgument::kObtained, OnFailure::kPassedUp, 0};
}

Step DeleteValue(const char* name) {
  Call call = Made(Function::RegDeleteValueA);
  call.text = name;
  return {call, KeyArgument::kObtained, OnFailure::kPassedUp, 0};
}

// Whether a flush or close succeeds changes nothing the export could act on.
Step Flush() {
  return {Made(Function::RegFlushKey), KeyArgument::kObtained, OnFailure::kIgnored, 0};
}
Step Close() {
  return {Made(Function::RegCloseKey), KeyArgument::kObtained, OnFailure::kIgnored, 0};
}

// A missing advapi32 or RegDeleteKeyExA means no delete, and the reference
// taken is still given back.
Step LoadAdvapi32() {
  Call call = Made(Function::LoadLibraryA);
  call.text = "advapi32.dll";
  return {call, KeyArgument::kNone, OnFailure::kMinusOne, 3};
}
Step LookUpTheDelete() {
  Call call = Made(Function::GetProcAddress);
  call.text = "RegDeleteKeyExA";
  return {call, KeyArgument::kNone, OnFailure::kMinusOne, 1};
}
Step DeleteKey(const std::string& key) {
  Call call = Made(Function::RegDeleteKeyExA);
  call.text = key;
  call.access = KEY_WOW64_64KEY;
  return {call, KeyArgument::kRoot, OnFailure::kPassedUp, 0};
}
Step FreeAdvapi32() {
  return {Made(Function::FreeLibrary), KeyArgument::kNone, OnFailure::kIgnored, 0};
}

std::vector<BYTE> Bytes(const char* text, std::size_t size) {
  return std::vector<BYTE>(text, text + size);
}

std::string Shown(const std::optional<std::string>& text) {
  return text ? '"' + *text + '"' : std::string("null");
}

}  // namespace

const std::vector<Scenario>& Scenarios() {
  static const std::vector<Scenario> scenarios = {
      {"SetText", Arrangement::kNothing,
       [](const Exports& e, HKEY root, const char* key) {
         return e.set_key_value(root, key, "Name", 1, "text");
       },
       0, Change::kValueWritten,
       [](const std::string& key) -> std::vector<Step> {
         return {Create(key), Write("Name", REG_SZ, Bytes("text", 5)), Flush(), Close()};
       }},
      {"SetNumber", Arrangement::kNothing,
       [](const Exports& e, HKEY root, const char* key) {
         return e.set_key_value(root, key, "Name", 4, "1f");
       },
       0, Change::kValueWritten,
       [](const std::string& key) -> std::vector<Step> {
         return {Create(key), Write("Name", REG_DWORD, {0x1f, 0, 0, 0}), Flush(), Close()};
       }},
      {"SetOtherType", Arrangement::kNothing,
       [](const Exports& e, HKEY root, const char* key) {
         return e.set_key_value(root, key, "Name", 2, "1f");
       },
       0, Change::kKeyCreated,
       [](const std::string& key) -> std::vector<Step> {
         return {Create(key), Flush(), Close()};
       }},
      {"SetNullValue", Arrangement::kNothing,
       [](const Exports& e, HKEY root, const char* key) {
         return e.set_key_value(root, key, "Name", 1, nullptr);
       },
       1, Change::kNone, [](const std::string&) -> std::vector<Step> { return {}; }},
      {"DeleteValue", Arrangement::kValue,
       [](const Exports& e, HKEY root, const char* key) {
         return e.delete_value(root, key, "Name");
       },
       0, Change::kValueDeleted,
       [](const std::string& key) -> std::vector<Step> {
         return {Open(key, OnFailure::kPassedUp), DeleteValue("Name"), Flush(), Close()};
       }},
      {"DeleteKey", Arrangement::kLeaf,
       [](const Exports& e, HKEY root, const char* key) { return e.delete_key(root, key); }, 0,
       Change::kKeyDeleted,
       [](const std::string& key) -> std::vector<Step> {
         return {Open(key, OnFailure::kMinusOne),
                 LoadAdvapi32(),
                 LookUpTheDelete(),
                 DeleteKey(key),
                 FreeAdvapi32(),
                 Flush(),
                 Close()};
       }},
      // No key path would name the root itself; nothing reaches the system.
      {"DeleteKeyWithAnEmptyPath", Arrangement::kLeaf,
       [](const Exports& e, HKEY root, const char*) { return e.delete_key(root, ""); },
       ERROR_INVALID_PARAMETER, Change::kNone,
       [](const std::string&) -> std::vector<Step> { return {}; }},
      {"DeleteKeyWithANullPath", Arrangement::kLeaf,
       [](const Exports& e, HKEY root, const char*) { return e.delete_key(root, nullptr); },
       ERROR_INVALID_PARAMETER, Change::kNone,
       [](const std::string&) -> std::vector<Step> { return {}; }},
  };
  return scenarios;
}

LONG ResultWhenFailed(const Step& step) {
  switch (step.on_failure) {
    case OnFailure::kPassedUp:
      return kInjectedCode;
    case OnFailure::kMinusOne:
      return -1;
    case OnFailure::kIgnored:
      break;
  }
  return 0;
}

std::vector<Step> StepsMadeWhenFailing(const std::vector<Step>& steps, std::size_t failing) {
  const Step& failed = steps[failing];
  std::vector<Step> made(steps.begin(), steps.begin() + failing + 1);
  const std::size_t left = steps.size() - failing - 1;
  if (failed.skipped_on_failure < left) {
    made.insert(made.end(), steps.begin() + failing + 1 + failed.skipped_on_failure, steps.end());
  }
  return made;
}

std::string CallsDiffer(const std::vector<Step>& steps, const std::vector<Call>& calls, HKEY root) {
  HKEY obtained = nullptr;
  HMODULE loaded = nullptr;
  for (std::size_t i = 0; i < steps.size() || i < calls.size(); ++i) {
    if (i >= calls.size()) {
      return "call " + std::to_string(i) + " (" + recorded::NameOf(steps[i].call.function) +
             ") was not made";
    }
    const Call& made = calls[i];
    if (i >= steps.size()) return Describe(i, made, "was made, and no call was expected");
    const Call& want = steps[i].call;
    if (made.function != want.function) {
      return Describe(
          i, made, std::string("made where ") + recorded::NameOf(want.function) + " was expected");
    }
    switch (steps[i].key) {
      case KeyArgument::kRoot:
        if (made.key != root) return Describe(i, made, "is not given the host's root");
        break;
      case KeyArgument::kObtained:
        if (made.key != obtained) return Describe(i, made, "is not given the obtained handle");
        break;
      case KeyArgument::kNone:
        break;
    }
    if (made.function == Function::GetProcAddress || made.function == Function::FreeLibrary) {
      if (made.module != loaded) return Describe(i, made, "is not given the loaded module");
    }
    if (made.text != want.text) {
      return Describe(i, made, "text " + Shown(made.text) + ", expected " + Shown(want.text));
    }
    if (made.reserved != want.reserved) return Describe(i, made, "reserved or options not 0");
    if (made.access != want.access) {
      return Describe(
          i, made,
          "access " + std::to_string(made.access) + ", expected " + std::to_string(want.access));
    }
    if (made.class_given != want.class_given || made.security_given != want.security_given) {
      return Describe(i, made, "a class or security attributes were given");
    }
    if (made.disposition_given != want.disposition_given ||
        made.disposition_preset != want.disposition_preset) {
      return Describe(i, made, "no disposition word preset to 0");
    }
    if (made.type != want.type || made.size != want.size || made.data != want.data) {
      return Describe(i, made, "type, size or data not as expected");
    }
    if (made.obtained != nullptr && obtained == nullptr) obtained = made.obtained;
    if (made.function == Function::LoadLibraryA) loaded = made.module;
  }
  return std::string();
}

}  // namespace expected

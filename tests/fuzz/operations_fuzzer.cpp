// Sequences of export calls against the fake registry, with a failure
// scheduled for any platform call. After every call the recorded calls keep
// the handle and access rules, the result is the one a plain model of the
// contract predicts, and the registry holds what the model holds.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "harness/prescribed_calls.h"
#include "platform/exports.h"
#include "platform/registry.h"
#include "tests/fake/fake_registry.h"
#include "tests/fuzz/hex_model.h"
#include "tests/support/call_rules.h"

namespace {

// Key paths as passed, with the one key each names. Paths are never empty:
// the root itself is not the library's to delete.
struct KeyName {
  const char* text;
  const char* key;  // lower case
};
const KeyName kKeys[] = {
    {"App", "app"},     {"APP\\Sub", "app\\sub"}, {"app\\sub\\Deep", "app\\sub\\deep"},
    {"Other", "other"}, {"app\\SUB", "app\\sub"},
};
struct ValueName {
  const char* text;  // may be null: the default value
  const char* name;
};
const ValueName kNames[] = {{"V", "v"}, {"v", "v"}, {"W", "w"}, {nullptr, ""}, {"", ""}};
const LONG kTypes[] = {1, 4, 2, 0};
const LONG kCodes[] = {ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND, 1018, 1234};

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Text() {
    std::string text;
    for (std::uint8_t length = Byte() % 12; length > 0 && !empty(); --length) {
      const char c = static_cast<char>(Byte());
      if (c == '\0') break;
      text += c;
    }
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// What the registry should hold: keys of the 64-bit view and their values.
struct Model {
  std::map<std::string, std::map<std::string, RegistryValue>> keys;

  void Create(const std::string& key) {
    for (std::size_t end = key.find('\\'); end != std::string::npos;
         end = key.find('\\', end + 1)) {
      keys[key.substr(0, end)];
    }
    keys[key];
  }
  bool HasSubkey(const std::string& key) const {
    for (const auto& [other, values] : keys) {
      if (other.size() > key.size() && other.compare(0, key.size() + 1, key + "\\") == 0) {
        return true;
      }
    }
    return false;
  }
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// The calls the export is prescribed to make for this call.
expected::Prescription Prescribed(int op, const KeyName& key, const ValueName& name, LONG type,
                                  const std::optional<std::string>& text) {
  if (op == 1) return expected::DeleteValueOf(key.text, name.text);
  if (op == 2) return expected::DeleteKeyAt(key.text);
  if (!text || type == 1)
    return expected::SetText(key.text, name.text, text ? text->c_str() : nullptr);
  std::vector<expected::Step> steps{expected::Create(key.text)};
  if (type == 4) {
    const DWORD number = HexModel(text->c_str());
    const auto* bytes = reinterpret_cast<const BYTE*>(&number);
    steps.push_back(expected::Write(name.text, REG_DWORD, {bytes, bytes + sizeof number}));
  }
  steps.push_back(expected::Flush());
  steps.push_back(expected::Close());
  return {ERROR_SUCCESS, steps};
}

// The model's result for one call, applying its change. `fails` is the index
// of the platform call that fails with `code`, if any; what a failing step
// gives is the prescription's.
LONG Predict(Model& model, int op, const KeyName& key, const ValueName& name, LONG type,
             const std::optional<std::string>& text, std::optional<std::size_t> fails, LONG code) {
  const expected::Prescription prescribed = Prescribed(op, key, name, type, text);
  if (prescribed.refusal != ERROR_SUCCESS) return prescribed.refusal;
  const std::vector<expected::Step>& steps = prescribed.steps;
  const auto fails_at = [&](std::size_t step) { return fails && *fails == step; };
  // A failure the export counts as done gives 0, and changes nothing.
  const auto result_of = [&](std::size_t step, LONG answer) {
    return answer == steps[step].also_done ? ERROR_SUCCESS
                                           : expected::ResultWhenFailed(steps[step], answer);
  };
  // What the calls after the step that makes the change give.
  const auto after = [&](std::size_t change) {
    return fails && *fails > change && *fails < steps.size() ? result_of(*fails, code)
                                                             : ERROR_SUCCESS;
  };
  const bool exists = model.keys.count(key.key) != 0;
  switch (op) {
    case 0: {  // RegDBSetKeyValue_64: create, [write], flush, close
      if (fails_at(0)) return result_of(0, code);
      model.Create(key.key);
      if (type != 1 && type != 4) return after(0);
      if (fails_at(1)) return result_of(1, code);
      model.keys[key.key][name.name] =
          type == 1 ? TextValue(*text) : NumberValue(HexModel(text->c_str()));
      return after(1);
    }
    case 1: {  // RegDeleteValue_64: open, delete, flush, close
      if (fails_at(0)) return result_of(0, code);
      if (!exists) return result_of(0, ERROR_FILE_NOT_FOUND);
      if (fails_at(1)) return result_of(1, code);
      model.keys[key.key].erase(name.name);
      return after(1);
    }
    default: {  // RegDBDelKey_64: open, load, look up, delete, free, flush, close
      if (fails_at(0)) return result_of(0, code);
      if (!exists) return result_of(0, ERROR_FILE_NOT_FOUND);
      for (std::size_t step = 1; step <= 3; ++step) {
        if (fails_at(step)) return result_of(step, code);
      }
      if (model.HasSubkey(key.key)) return result_of(3, ERROR_ACCESS_DENIED);
      model.keys.erase(key.key);
      return after(3);
    }
  }
}

void CompareState(const Model& model, const fake::Registry& registry) {
  const HKEY root = fake::LocalMachine();
  std::set<std::string> keys;
  for (const KeyName& key : kKeys) keys.insert(key.key);
  for (const std::string& key : keys) {
    const auto expected = model.keys.find(key);
    if (registry.KeyExists(View::k32, root, key)) Fail("a key reached the 32-bit view: " + key);
    if (registry.KeyExists(View::k64, root, key) != (expected != model.keys.end())) {
      Fail("key " + key + " is not as the model has it");
    }
    for (const ValueName& name : kNames) {
      std::optional<RegistryValue> want;
      if (expected != model.keys.end()) {
        const auto value = expected->second.find(name.name);
        if (value != expected->second.end()) want = value->second;
      }
      if (registry.GetValue(View::k64, root, key, name.name) != want) {
        Fail("value " + key + ":" + name.name + " is not as the model has it");
      }
    }
  }
  if (registry.KeyCount() != model.keys.size()) Fail("the registry holds keys the model lacks");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fake::Registry& registry = fake::Registry::Instance();
  registry.Reset();
  Model model;
  Input input(data, size);
  const HKEY root = fake::LocalMachine();

  for (int step = 0; step < 64 && !input.empty(); ++step) {
    const std::uint8_t choice = input.Byte();
    const int op = choice % 3;
    const KeyName& key = kKeys[(choice / 3) % std::size(kKeys)];
    const std::uint8_t detail = input.Byte();
    const ValueName& name = kNames[detail % std::size(kNames)];
    const LONG type = kTypes[(detail / 8) % std::size(kTypes)];
    std::optional<std::string> text;
    if (op == 0 && (detail & 0x80) == 0) text = input.Text();
    const std::uint8_t schedule = input.Byte();
    std::optional<std::size_t> fails;
    const LONG code = kCodes[(schedule >> 3) % std::size(kCodes)];
    if (schedule & 0x80) fails = schedule & 7;

    registry.ClearCalls();
    if (fails) registry.FailCall(*fails, code);
    LONG result;
    if (op == 0) {
      result = RegDBSetKeyValue_64(root, key.text, name.text, type, text ? text->c_str() : nullptr);
    } else if (op == 1) {
      result = RegDeleteValue_64(root, key.text, name.text);
    } else {
      result = RegDBDelKey_64(root, key.text);
    }

    const LONG expected = Predict(model, op, key, name, type, text, fails, code);
    if (result != expected) {
      Fail("step " + std::to_string(step) + ": export " + std::to_string(op) + " on " + key.text +
           " gave " + std::to_string(result) + ", the model " + std::to_string(expected));
    }
    for (const std::string& broken : {recorded::HandleRuleBroken(registry.Calls()),
                                      recorded::AccessRuleBroken(registry.Calls())}) {
      if (!broken.empty()) Fail("step " + std::to_string(step) + ": " + broken);
    }
    if (registry.OpenHandleCount() != 0) Fail("a handle was left open");
    if (registry.ModuleReferences() != 0) Fail("a module reference was kept");
    if (op == 0 && !text && !registry.Calls().empty()) Fail("a null value reached the platform");
    CompareState(model, registry);
  }
  return 0;
}

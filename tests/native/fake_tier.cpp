// The fake registry as a tier, for the contract's tables and rows.

#include <string>

#include "platform/exports.h"
#include "platform/registry.h"
#include "tests/fake/fake_registry.h"
#include "tests/support/test_key.h"
#include "tests/support/tier_checks.h"

namespace {

// Lets the shared tables run on the fake. Keys are named by a path below the test key, which
// Path() turns into the full path under Root().
class FakeTier : public Tier {
 public:
  const ExportPointers& exports() const override {
    // Static, so the returned reference stays valid after the call.
    static const ExportPointers exports{&RegDBSetKeyValue_64, &RegDeleteValue_64, &RegDBDelKey_64};
    return exports;
  }
  HKEY Root() const override { return fake::LocalMachine(); }
  std::string Path(const std::string& sub) const override { return TestKeyPath(sub); }
  // Does not touch host_keys_, so close host keys first to keep LeftBehind() right.
  void Clear() override { registry_.Reset(); }
  bool TwoViews() const override { return true; }

  void CreateKey(View view, const std::string& sub) override {
    registry_.CreateKey(view, Root(), Path(sub));
  }
  void SetValue(View view, const std::string& sub, const char* name,
                const RegistryValue& value) override {
    registry_.SetValue(view, Root(), Path(sub), name, value);
  }
  bool KeyExists(View view, const std::string& sub) const override {
    return registry_.KeyExists(view, Root(), Path(sub));
  }
  std::optional<RegistryValue> GetValue(View view, const std::string& sub,
                                        const char* name) const override {
    return registry_.GetValue(view, Root(), Path(sub), name);
  }
  // Opens a key as the host would and counts it, so that LeftBehind() can leave it out. Each key
  // must go back through CloseHostKey().
  HKEY OpenHostKey(View view, const std::string& sub) override {
    HKEY key = nullptr;
    EXPECT_EQ(registry_.Open(Root(), Path(sub).c_str(), 0, KEY_ALL_ACCESS | ViewFlag(view), &key),
              0);
    ++host_keys_;
    return key;
  }
  void CloseHostKey(HKEY key) override {
    EXPECT_EQ(registry_.Close(key), 0);
    --host_keys_;
  }

  LONG Recorded(const std::function<LONG()>& call, std::optional<Failure> failure) override {
    // Cleared before the failure is set, so Calls() holds only what this call makes.
    registry_.ClearCalls();
    if (failure) registry_.FailCall(failure->index, failure->code);
    return call();
  }
  const std::vector<recorded::Call>& Calls() const override { return registry_.Calls(); }
  // The host's own keys stay open while a row runs; only what the call
  // left beside them counts.
  std::size_t LeftBehind() const override {
    // With two handles open, one of them the host's, and one module reference held, this gives 2 -
    // 1 + 1 = 2. A tidy call gives 0.
    return registry_.OpenHandleCount() - host_keys_ +
           static_cast<std::size_t>(registry_.ModuleReferences());
  }

 private:
  fake::Registry& registry_ = fake::Registry::Instance();
  std::size_t host_keys_ = 0;
};

}  // namespace

// Stands outside the unnamed namespace so that other source files can link to it, while FakeTier
// stays private to this one.
std::unique_ptr<Tier> MakeTier() { return std::make_unique<FakeTier>(); }

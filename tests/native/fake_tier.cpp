// The fake registry as a tier, for the shared tables and state rows.

#include <string>

#include "operations/exports.h"
#include "tests/fake/fake_registry.h"
#include "tests/support/tier_checks.h"

namespace {

class FakeTier : public Tier {
 public:
  const Exports& exports() const override {
    static const Exports exports{&RegDBSetKeyValue_64, &RegDeleteValue_64, &RegDBDelKey_64};
    return exports;
  }
  HKEY Root() const override { return fake::LocalMachine(); }
  std::string Path(const std::string& sub) const override {
    return "Software\\QuorvaneTests\\" + sub;
  }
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

  LONG Recorded(const std::function<LONG()>& call, std::optional<Failure> failure) override {
    registry_.ClearCalls();
    if (failure) registry_.FailCall(failure->index, failure->code);
    return call();
  }
  const std::vector<recorded::Call>& Calls() const override { return registry_.Calls(); }
  std::size_t LeftBehind() const override {
    return registry_.OpenHandleCount() + static_cast<std::size_t>(registry_.ModuleReferences());
  }

 private:
  fake::Registry& registry_ = fake::Registry::Instance();
};

}  // namespace

std::unique_ptr<Tier> MakeTier() { return std::make_unique<FakeTier>(); }

#pragma once
// The shipped DLL as a test tier: the real registry under Wine, the DLL's
// own calls seen through the import recorder, and the process's handles
// counted around each call.

#include <string>
#include <vector>

#include "tests/support/tier.h"

class WineTier : public Tier {
 public:
  const ExportPointers& exports() const override;
  HKEY Root() const override { return HKEY_LOCAL_MACHINE; }
  std::string Path(const std::string& sub) const override;
  void Clear() override;
  bool TwoViews() const override;

  void CreateKey(View view, const std::string& sub) override;
  void SetValue(View view, const std::string& sub, const char* name,
                const RegistryValue& value) override;
  bool KeyExists(View view, const std::string& sub) const override;
  std::optional<RegistryValue> GetValue(View view, const std::string& sub,
                                        const char* name) const override;
  HKEY OpenHostKey(View view, const std::string& sub) override;
  void CloseHostKey(HKEY key) override;

  LONG Recorded(const std::function<LONG()>& call, std::optional<Failure> failure) override;
  const std::vector<recorded::Call>& Calls() const override { return calls_; }
  std::size_t LeftBehind() const override { return left_behind_; }

 private:
  std::vector<recorded::Call> calls_;
  std::size_t left_behind_ = 0;
};

#include "tests/wine/wine_tier.h"

#include <gtest/gtest.h>

#include "tests/host/quorvane_module.h"
#include "tests/support/tier_checks.h"
#include "tests/wine/import_recorder.h"
#include "tests/wine/process_handles.h"
#include "tests/wine/registry_views.h"

namespace {

REGSAM Flag(View view) { return view == View::k64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY; }

}  // namespace

WineTier::WineTier() : base_(TestKeyPath()) {
  // Once per process: a second rewrite would make the wrappers their own
  // originals.
  static const std::vector<std::string> missing = import_recorder::Install(Quorvane().module);
  for (const std::string& name : missing) ADD_FAILURE() << "Quorvane.dll does not import " << name;
}

const Exports& WineTier::exports() const {
  static const Exports exports{Quorvane().set_key_value, Quorvane().delete_value,
                               Quorvane().delete_key};
  return exports;
}

std::string WineTier::Path(const std::string& sub) const {
  return sub.empty() ? base_ : base_ + "\\" + sub;
}

bool WineTier::TwoViews() const { return ::TwoViews(); }

void WineTier::Clear() {
  for (View view : {View::k64, View::k32}) DeleteTree(Root(), base_, Flag(view));
}

void WineTier::CreateKey(View view, const std::string& sub) {
  ::CreateKey(Root(), Path(sub), Flag(view));
}

void WineTier::SetValue(View view, const std::string& sub, const char* name,
                        const RegistryValue& value) {
  WriteValue(Root(), Path(sub), name, value, Flag(view));
}

bool WineTier::KeyExists(View view, const std::string& sub) const {
  return ::KeyExists(Root(), Path(sub), Flag(view));
}

std::optional<RegistryValue> WineTier::GetValue(View view, const std::string& sub,
                                                const char* name) const {
  return ReadValue(Root(), Path(sub), name, Flag(view));
}

LONG WineTier::Recorded(const std::function<LONG()>& call, std::optional<Failure> failure) {
  const std::size_t handles_before = ProcessHandleCount();
  import_recorder::Start();
  if (failure) import_recorder::FailFirst(failure->function, failure->code);
  const LONG result = call();
  calls_ = import_recorder::Stop();
  const std::size_t handles_after = ProcessHandleCount();
  left_behind_ = handles_after > handles_before ? handles_after - handles_before : 0;
  for (const recorded::Call& made : calls_) {
    if (made.function == recorded::Function::RegCloseKey &&
        (!failure || failure->function != recorded::Function::RegCloseKey)) {
      EXPECT_EQ(made.result, ERROR_SUCCESS) << "the system refused a close";
    }
  }
  return result;
}

std::unique_ptr<Tier> MakeTier() { return std::make_unique<WineTier>(); }

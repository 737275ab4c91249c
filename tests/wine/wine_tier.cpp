#include "tests/wine/wine_tier.h"

#include <gtest/gtest.h>

#include "harness/quorvane_module.h"
#include "tests/support/tier_checks.h"
#include "tests/wine/import_recorder.h"
#include "tests/wine/process_handles.h"
#include "tests/wine/registry_views.h"

namespace {

REGSAM Flag(View view) { return view == View::k64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY; }

}  // namespace

const ExportPointers& WineTier::exports() const { return Quorvane().exports; }

std::string WineTier::Path(const std::string& sub) const { return TestKeyPath(sub); }

bool WineTier::TwoViews() const { return ::TwoViews(); }

void WineTier::Clear() {
  for (View view : {View::k64, View::k32}) DeleteTree(Root(), TestKeyPath(), Flag(view));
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

HKEY WineTier::OpenHostKey(View view, const std::string& sub) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(Root(), Path(sub).c_str(), 0, KEY_ALL_ACCESS | Flag(view), &key),
            ERROR_SUCCESS);
  return key;
}

void WineTier::CloseHostKey(HKEY key) { EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS); }

LONG WineTier::Recorded(const std::function<LONG()>& call, std::optional<Failure> failure) {
  const std::size_t handles_before = ProcessHandleCount();
  LONG result;
  {
    const ImportRecording recording(Quorvane().module, failure);
    for (const std::string& name : recording.Missing()) {
      ADD_FAILURE() << "Quorvane.dll does not import " << name;
    }
    result = call();
    calls_ = recording.Calls();
  }
  const std::size_t handles_after = ProcessHandleCount();
  left_behind_ = handles_after > handles_before ? handles_after - handles_before : 0;
  return result;
}

std::unique_ptr<Tier> MakeTier() { return std::make_unique<WineTier>(); }

/*
 * Runs the tier's operations on the real registry, below the key that Path() gives, with
 * ViewFlag() turning a View into an access flag. Recorded() wraps one call and stores its outcome
 * in calls_ and left_behind_, so Calls() and LeftBehind() describe the latest recorded call.
 */
#include "tests/wine/wine_tier.h"

#include <gtest/gtest.h>

#include "harness/quorvane_module.h"
#include "tests/support/tier_checks.h"
#include "tests/wine/import_recorder.h"
#include "tests/wine/process_handles.h"
#include "tests/wine/registry_views.h"

const ExportPointers& WineTier::exports() const { return Quorvane().exports; }

std::string WineTier::Path(const std::string& sub) const { return TestKeyPath(sub); }

bool WineTier::TwoViews() const { return RegistryViews() == 2; }

void WineTier::Clear() {
  for (View view : {View::k64, View::k32}) DeleteTree(Root(), TestKeyPath(), ViewFlag(view));
}

void WineTier::CreateKey(View view, const std::string& sub) {
  ::CreateKey(Root(), Path(sub), ViewFlag(view));
}

void WineTier::SetValue(View view, const std::string& sub, const char* name,
                        const RegistryValue& value) {
  WriteValue(Root(), Path(sub), name, value, ViewFlag(view));
}

bool WineTier::KeyExists(View view, const std::string& sub) const {
  // The leading :: picks the free function; the plain name would find this member.
  return ::KeyExists(Root(), Path(sub), ViewFlag(view));
}

std::optional<RegistryValue> WineTier::GetValue(View view, const std::string& sub,
                                                const char* name) const {
  return ReadValue(Root(), Path(sub), name, ViewFlag(view));
}

// Gives null if the open failed; otherwise the caller owns the key and ends it with
// CloseHostKey().
HKEY WineTier::OpenHostKey(View view, const std::string& sub) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(Root(), Path(sub).c_str(), 0, KEY_ALL_ACCESS | ViewFlag(view), &key),
            ERROR_SUCCESS);
  return key;
}

void WineTier::CloseHostKey(HKEY key) { EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS); }

LONG WineTier::Recorded(const std::function<LONG()>& call, std::optional<Failure> failure) {
  // Both counts are taken outside the recorder's scope, so handles it holds only while it lives
  // are not counted against the call.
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
  // The counts are unsigned: 40 before and 38 after would wrap, so a drop gives 0, while 40 and 42
  // give 2.
  left_behind_ = handles_after > handles_before ? handles_after - handles_before : 0;
  return result;
}

std::unique_ptr<Tier> MakeTier() { return std::make_unique<WineTier>(); }

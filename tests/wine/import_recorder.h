#pragma once
// Puts recording wrappers between the loaded Quorvane.dll and the registry
// and loader functions it imports, by rewriting its import address table
// for as long as an ImportRecording lives. The wrappers forward to the real
// functions; the calls of the thread that made the recording are logged
// with their arguments, and one of them, chosen by its index, can be made
// to fail instead of reaching the system.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "harness/call_log.h"
#include "tests/support/tier.h"

class ImportRecording {
 public:
  // Redirects the imports of `module` and starts recording this thread's
  // calls. The call at `failure->index` fails: registry functions give
  // `failure->code` without reaching the system, LoadLibraryA and
  // GetProcAddress give null. RegCloseKey and FreeLibrary still reach the
  // system, so the process keeps no handle a test cannot account for, and
  // then report the failure. One recording at a time.
  ImportRecording(HMODULE module, std::optional<Failure> failure);
  // Puts the import table back as it was.
  ~ImportRecording();
  ImportRecording(const ImportRecording&) = delete;
  ImportRecording& operator=(const ImportRecording&) = delete;

  // The functions expected among the imports and not found there.
  const std::vector<std::string>& Missing() const { return missing_; }
  // What was recorded so far.
  std::vector<recorded::Call> Calls() const;

 private:
  struct Redirected {
    DWORD* entry;
    DWORD original;
  };
  std::vector<Redirected> redirected_;
  std::vector<std::string> missing_;
};

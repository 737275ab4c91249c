#pragma once
// The small adapter each test tier gives over its registry: the fake in the
// native tests, the real one under Wine. The same cases run over both, so
// they also show that the fake behaves as Windows does.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness/call_log.h"
#include "harness/export_pointers.h"
#include "tests/support/registry_value.h"
#include "tests/support/view.h"

// A call of the recorded export to fail, by its index among the calls it
// makes, and the code it fails with.
struct Failure {
  std::size_t index;
  LONG code;
};

class Tier {
 public:
  virtual ~Tier() = default;

  virtual const ExportPointers& exports() const = 0;
  // The predefined root every case works below.
  virtual HKEY Root() const = 0;
  // The full path below Root() of `sub` in the test's own key.
  virtual std::string Path(const std::string& sub) const = 0;
  // Empties the test's own key, in both views.
  virtual void Clear() = 0;
  // False on 32-bit Windows, whose one view both View values reach.
  virtual bool TwoViews() const = 0;

  // Arranging and reading back, in one view, around the exports.
  virtual void CreateKey(View view, const std::string& sub) = 0;
  virtual void SetValue(View view, const std::string& sub, const char* name,
                        const RegistryValue& value) = 0;
  virtual bool KeyExists(View view, const std::string& sub) const = 0;
  virtual std::optional<RegistryValue> GetValue(View view, const std::string& sub,
                                                const char* name) const = 0;
  // A key the host opened itself, with full access, to pass as the root;
  // the host closes it again with CloseHostKey.
  virtual HKEY OpenHostKey(View view, const std::string& sub) = 0;
  virtual void CloseHostKey(HKEY key) = 0;

  // Runs `call` with its platform calls recorded, the one in `failure`
  // failing, and keeps what it recorded.
  virtual LONG Recorded(const std::function<LONG()>& call, std::optional<Failure> failure) = 0;
  virtual const std::vector<recorded::Call>& Calls() const = 0;
  // Handles that the last recorded call left open, or module references
  // it kept: how each tier counts them is its own.
  virtual std::size_t LeftBehind() const = 0;
};

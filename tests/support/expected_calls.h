#pragma once
// What each export must do, call by call: the platform calls it makes in
// order with their arguments, and for each of them the export's result when
// that call fails. The native tests check it over the fake, the Wine tests
// over the shipped DLL's import recorder.

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/call_log.h"
#include "tests/support/exports.h"

namespace expected {

// A code no system call gives, for the call made to fail.
constexpr LONG kInjectedCode = 1234;

// The export's result when this call fails.
enum class OnFailure {
  kPassedUp,  // the failed call's own code
  kMinusOne,  // RegDBDelKey_64's "not deleted"
  kIgnored,   // the export goes on, and gives 0
};

// Which handle a call is given.
enum class KeyArgument {
  kNone,      // a module call
  kRoot,      // the host's root key
  kObtained,  // the handle the export's open or create gave
};

struct Step {
  recorded::Call call;  // function and arguments; key, module and results are not compared
  KeyArgument key;
  OnFailure on_failure;
  // How many of the following steps are not made when this one fails.
  std::size_t skipped_on_failure;
};

// The registry a scenario starts from, below the test's own key.
enum class Arrangement {
  kNothing,
  kValue,  // "App" holding the value "Name"
  kLeaf,   // the key "App" alone
};

// What a clean call changes, checked afterwards.
enum class Change {
  kNone,
  kValueWritten,
  kKeyCreated,
  kValueDeleted,
  kKeyDeleted,
};

struct Scenario {
  const char* name;
  Arrangement arrangement;
  // The call, on `key` below `root`.
  LONG (*act)(const Exports& exports, HKEY root, const char* key);
  LONG clean_result;
  Change change;
  // The steps, for the full path of the key the call names.
  std::vector<Step> (*steps)(const std::string& key);
};

// One row for each way of calling each export.
const std::vector<Scenario>& Scenarios();
inline void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// The export's result when `step` fails with kInjectedCode. The call changes
// the registry exactly when this is 0.
LONG ResultWhenFailed(const Step& step);

// The steps made when the step at `failing` fails: those before it, it, and
// those after it that it does not skip.
std::vector<Step> StepsMadeWhenFailing(const std::vector<Step>& steps, std::size_t failing);

// The first difference between the recorded calls and the steps, in words,
// or an empty string.
std::string CallsDiffer(const std::vector<Step>& steps, const std::vector<recorded::Call>& calls,
                        HKEY root);

}  // namespace expected

#pragma once
// The vocabulary of the table of expected calls: for each way of calling an
// export, the platform calls it makes in order with their arguments, and
// for each of them the export's result when that call fails. The tables
// themselves are the contract's (tests/contract); the native tests check
// them over the fake, the Wine tests over the shipped DLL's import table.

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "harness/export_pointers.h"
#include "tests/support/call_log.h"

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

// Which calls follow when this one fails.
enum class Then {
  kGoesOn,         // all the steps after it
  kEnds,           // none: there is no handle to give back
  kFlushesTheKey,  // the steps from the flush of the obtained key on
  kFreesTheModule  // the steps from the module's release on
};

struct Step {
  recorded::Call call;  // function and arguments; key, module and results are not compared
  KeyArgument key;
  OnFailure on_failure;
  Then then;
};

// The steps, by the call each makes. `key` is the full path the export
// names; each open and create asks for full access in the 64-bit view.
Step Open(const std::string& key, OnFailure on_failure);
Step Create(const std::string& key);
Step Write(const char* name, DWORD type, std::vector<BYTE> data);
Step DeleteValue(const char* name);
Step Flush();
Step Close();
Step LoadAdvapi32();
Step LookUpTheDelete();
Step DeleteKey(const std::string& key);
Step FreeAdvapi32();

// The registry a scenario starts from, below the test's own key.
enum class Arrangement {
  kNothing,
  kValue,  // "App" holding the value "Name"
  kLeaf,   // the key "App" alone
};

// What a clean call changes, checked afterwards.
enum class Change {
  kKeyCreated,
  kValueWritten,
  kValueDeleted,
  kKeyDeleted,
};

struct Scenario {
  const char* name;
  Arrangement arrangement;
  // The call, on `key` below `root`.
  LONG (*act)(const ExportPointers& exports, HKEY root, const char* key);
  Change change;
  // The steps, for the full path of the key the call names.
  std::vector<Step> (*steps)(const std::string& key);
};
inline void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// The export's result when `step` fails with kInjectedCode. The call changes
// the registry exactly when this is 0.
LONG ResultWhenFailed(const Step& step);

// The steps made when the step at `failing` fails: those before it, it, and
// those after it that its Then lets follow.
std::vector<Step> StepsMadeWhenFailing(const std::vector<Step>& steps, std::size_t failing);

// The first difference between the recorded calls and the steps, in words,
// or an empty string. The module's release is required once, after the
// calls that use the module; where among the rest it comes is free.
std::string CallsDiffer(const std::vector<Step>& steps, const std::vector<recorded::Call>& calls,
                        HKEY root);

}  // namespace expected

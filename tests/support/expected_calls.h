#pragma once
// The expected calls: for each way of calling an export, the
// steps it is prescribed (harness/prescribed_calls.h), and what a call must
// show when each of its steps fails. The expected calls themselves are the
// contract's (tests/contract); the native tests check them over the fake,
// the Wine tests over the shipped DLL's import table.

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "harness/call_log.h"
#include "harness/export_pointers.h"
#include "harness/prescribed_calls.h"

namespace expected {

// A code no system call gives, for the call made to fail.
constexpr LONG kInjectedCode = 1234;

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

// The two enums side by side: an array of scenarios carries no padding.
struct Scenario {
  const char* name;
  Arrangement arrangement;
  Change change;
  // The call, on `key` below `root`.
  LONG (*act)(const ExportPointers& exports, HKEY root, const char* key);
  // The steps, for the full path of the key the call names.
  std::vector<Step> (*steps)(const std::string& key);
};
inline void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// The steps made when the step at `failing` fails: those before it, it, and
// those after it that its Then lets follow.
std::vector<Step> StepsMadeWhenFailing(const std::vector<Step>& steps, std::size_t failing);

// The first difference between the recorded calls and the steps, in words,
// or an empty string. The module's release is required once, after the
// calls that use the module; where among the rest it comes is free.
std::string CallsDiffer(const std::vector<Step>& steps, const std::vector<recorded::Call>& calls,
                        HKEY root);

}  // namespace expected

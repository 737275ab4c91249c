#pragma once
// The calls each export is prescribed to make, as steps: the functions in
// order with their arguments, and what the export does when each one fails.
// The contract's expected calls are written in these steps, and
// Replay makes a prescription's calls itself, for the tests and the
// benchmark that set the DLL beside the same calls made without it.

#include <cstddef>
#include <vector>

#include "harness/call_log.h"

namespace expected {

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
  LONG also_done = ERROR_SUCCESS;  // a failure the export counts as done
};

// The steps, by the call each makes. `key` is the path the export is
// given; each open and create asks for full access in the 64-bit view.
Step Open(LPCSTR key, OnFailure on_failure);
Step Create(LPCSTR key);
Step Write(LPCSTR name, DWORD type, std::vector<BYTE> data);
Step DeleteValue(LPCSTR name);
Step Flush();
Step Close();
Step LoadAdvapi32();
Step LookUpTheDelete();
Step DeleteKey(LPCSTR key);
Step FreeAdvapi32();

// The index of the step made after the step at `failed` fails, by its Then:
// steps.size() when none is.
std::size_t NextAfterFailure(const std::vector<Step>& steps, std::size_t failed);

// The export's result when `step` fails with `code`: the code, -1, or
// ERROR_SUCCESS where the export goes on as if it had not failed.
LONG ResultWhenFailed(const Step& step, LONG code);

// What an export does with its arguments: refuses them before any call,
// giving `refusal`, or makes the steps.
struct Prescription {
  LONG refusal = ERROR_SUCCESS;
  std::vector<Step> steps;
};

// The library's own choices stand here: a key path or value name longer
// than this, which the ANSI calls cannot carry whole, refused with 87; a
// missing value counted as deleted; and a key delete with no path refused
// with 87, where the system would delete the host's own key.
constexpr std::size_t kLongestAnsiText = 65534;
Prescription SetText(LPCSTR key, LPCSTR name, LPCSTR text);
Prescription DeleteValueOf(LPCSTR key, LPCSTR name);
Prescription DeleteKeyAt(LPCSTR key);

// Makes the prescription's calls below `root` through the platform
// functions, acting on each failure as its step says, and gives the
// export's result.
LONG Replay(const Prescription& prescription, HKEY root);

}  // namespace expected

#pragma once
// Puts recording wrappers between the loaded Quorvane.dll and the registry
// and loader functions it imports, by rewriting its import address table.
// The wrappers forward to the real functions; while a recording runs on a
// thread, that thread's calls are logged with their arguments, and one
// chosen call can be made to fail instead of reaching the system.

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/call_log.h"

namespace import_recorder {

// Rewrites the imports of `module`. Returns the names of the functions it
// expected to find among them and did not; empty when all were redirected.
std::vector<std::string> Install(HMODULE module);

// Starts recording the calls made on this thread, forgetting earlier ones.
void Start();
// The first call to `function` from now on fails: registry functions give
// `code` without reaching the system, LoadLibraryA and GetProcAddress give
// null. RegCloseKey and FreeLibrary still reach the system, so the process
// keeps no handle a test cannot account for, and then report the failure.
void FailFirst(recorded::Function function, LONG code);
// Stops recording and hands back what was recorded.
std::vector<recorded::Call> Stop();

}  // namespace import_recorder

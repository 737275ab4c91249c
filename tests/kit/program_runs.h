#pragma once
// Running the kit's programs and checks, each into its results, and summing
// their results.

#include <string>
#include <vector>

// Runs the GoogleTest program NAME.exe beside this program, then makes its
// XML well-formed UTF-8 whatever the tests printed. Gives its exit code.
int RunProgram(const std::string& results, const std::string& name);

// Runs the check NAME.cmd beside this program with cmd.exe, and writes its
// XML: one test case, failed when the check exits with a code other than 0,
// the failure holding its output. Gives the check's exit code.
int RunCheck(const std::string& results, const std::string& name);

// Counts the test cases of each program by its XML's own counts, prints one
// line per program and "N passed, N failed, N skipped" over all of them. A
// program that wrote no XML, or that exited with a code other than 0
// (RESULTS_DIR\NAME.exit) while its XML shows no failure, counts as one
// failed case. 0 only when none failed.
int Summary(const std::string& results, const std::vector<std::string>& names);

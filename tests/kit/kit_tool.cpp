// The test kit's own helper, a 32-bit program like the hosts it tests. Each
// program's results go to RESULTS_DIR (tests/kit/kit_files.h).
//   quorvane_kit report
//     Describes the system the kit runs on. Exits 0 when the process is
//     elevated, 3 when it is not.
//   quorvane_kit views
//     Exits with the number of registry views a 32-bit process has here: 2
//     under WoW64, 1 on 32-bit Windows.
//   quorvane_kit program RESULTS_DIR NAME
//     Runs the GoogleTest program NAME.exe beside this program, then makes
//     its XML well-formed UTF-8 whatever the tests printed: each byte that
//     is not part of a character XML can hold becomes the text \xNN. Exits
//     with the program's exit code.
//   quorvane_kit check RESULTS_DIR NAME
//     Runs the check NAME.cmd beside this program with cmd.exe, and writes
//     its XML: one test case, failed when the check exits with a code other
//     than 0, the failure holding its output. Exits with the check's exit
//     code.
//   quorvane_kit dll RESULTS_DIR
//     Describes the Quorvane.dll beside this program, and writes
//     TEST-quorvane_dll.xml with the same as properties: one test case,
//     failed when the DLL cannot be read or its PE checksum is wrong (its
//     bytes were changed after it was built). A DLL other than the one the
//     kit's SHA256SUMS lists is said to be one, and not failed: a setup's
//     own signed copy is such a DLL.
//   quorvane_kit keys-absent
//     Makes each of the keys the kit's tests are given (see kKitKeys) that
//     is not there now, marked as the kit's, and exits with a mask of the
//     keys that carry the mark.
//   quorvane_kit remove-keys MASK
//     Deletes, with all below them, the keys of MASK that carry the kit's
//     mark: a run ends with the registry as it found it. Exits 2, deleting
//     nothing, when MASK is not a mask keys-absent gives.
//   quorvane_kit summary RESULTS_DIR NAME...
//     Counts the test cases by the counts in the XML of each NAME, prints one
//     line per program and "N passed, N failed, N skipped" over all of them. A program
//     that wrote no XML, or that exited with a code other than 0
//     (RESULTS_DIR\NAME.exit) while its XML shows no failure, counts as one
//     failed case. Exits 0 only when none failed.
// Each job is in a file of its own: system_report, program_runs, kit_keys.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "harness/processes.h"
#include "tests/kit/kit_keys.h"
#include "tests/kit/program_runs.h"
#include "tests/kit/system_report.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "report") == 0) return Report();
  if (argc == 2 && std::strcmp(argv[1], "views") == 0) return RegistryViews();
  if (argc >= 3 && std::strcmp(argv[1], "summary") == 0) {
    return Summary(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  }
  if (argc == 4 && std::strcmp(argv[1], "program") == 0) return RunProgram(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "check") == 0) return RunCheck(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "dll") == 0) return ReportDll(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "keys-absent") == 0) return MarkAbsentKeys();
  if (argc == 3 && std::strcmp(argv[1], "remove-keys") == 0) return RemoveMarkedKeys(argv[2]);
  std::fprintf(stderr,
               "usage: quorvane_kit report | views | program RESULTS_DIR NAME | "
               "check RESULTS_DIR NAME | dll RESULTS_DIR | keys-absent | remove-keys MASK | "
               "summary RESULTS_DIR NAME...\n");
  return 2;
}

/*
 * Tells how many registry views this process can reach, and runs a child process to its end with
 * its standard handles redirected. Input comes from NUL, and output and errors go to one handle,
 * either the caller's or NUL.
 */
#include "harness/processes.h"

#include <vector>

int RegistryViews() {
  BOOL wow64 = FALSE;
  // Gives 2 only for a process running under WOW64; a failed query counts as one view.
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64 ? 2 : 1;
}

// A caller's `output` must be inheritable for the child to write to it, and it stays open
// afterwards. The result is -1 if NUL cannot be opened, the process does not start or its exit
// code cannot be read.
long RunToTheEnd(const std::string& command_line, HANDLE output) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  const HANDLE input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inheritable, OPEN_EXISTING, 0, nullptr);
  // INVALID_HANDLE_VALUE stands for "not opened" because CreateFileA also reports failure with it,
  // so one test at the end covers both cases.
  const HANDLE discarded =
      output != nullptr ? INVALID_HANDLE_VALUE
                        : CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &inheritable, OPEN_EXISTING, 0, nullptr);
  const HANDLE written = output != nullptr ? output : discarded;
  long code = -1;
  if (input != INVALID_HANDLE_VALUE && written != INVALID_HANDLE_VALUE) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = written;
    startup.hStdError = written;
    PROCESS_INFORMATION process = {};
    // CreateProcessA may write into the command line it is given.
    std::vector<char> line(command_line.begin(), command_line.end());
    line.push_back('\0');
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process)) {
      // There is no time limit: a child that never ends keeps the caller waiting.
      WaitForSingleObject(process.hProcess, INFINITE);
      DWORD exit_code = 0;
      if (GetExitCodeProcess(process.hProcess, &exit_code)) code = static_cast<long>(exit_code);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
  }
  // Closes `discarded` and not `written`, which may be the caller's handle.
  if (discarded != INVALID_HANDLE_VALUE) CloseHandle(discarded);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  return code;
}

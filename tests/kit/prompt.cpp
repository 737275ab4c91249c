// A command prompt of a given kind, as a user on Windows opens one, for
// running the kit as they would.
//   quorvane_elevated COMMAND [ARGUMENTS...]
//     Its manifest requires administrator rights, so the system starts it
//     elevated, as "Run as administrator" does; it runs COMMAND so.
//   quorvane_limited COMMAND [ARGUMENTS...]
//     Runs COMMAND with the limited token a prompt that is not elevated has:
//     the linked token of an elevated process's token, or the process's own
//     where it is limited already.
// Each exits with COMMAND's exit code, or 99 when COMMAND could not be
// started so.
#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

constexpr DWORD kNotStarted = 99;

// The command line after this program's own name.
std::vector<wchar_t> CommandAfterOwnName() {
  const wchar_t* line = GetCommandLineW();
  if (*line == L'"') {
    ++line;
    while (*line != L'\0' && *line != L'"') ++line;
    if (*line == L'"') ++line;
  } else {
    while (*line != L'\0' && *line != L' ' && *line != L'\t') ++line;
  }
  while (*line == L' ' || *line == L'\t') ++line;
  std::vector<wchar_t> command(line, line + wcslen(line));
  command.push_back(L'\0');
  return command;
}

bool Elevated(HANDLE token) {
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  return GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
         elevation.TokenIsElevated != 0;
}

#ifdef QUORVANE_LIMITED_PROMPT
// A primary token for a process that is not elevated, or null when this
// process is limited already and its own serves.
bool LimitedToken(HANDLE& limited) {
  limited = nullptr;
  HANDLE own = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &own)) return false;
  bool got = true;
  if (Elevated(own)) {
    TOKEN_LINKED_TOKEN linked = {};
    DWORD size = 0;
    got = GetTokenInformation(own, TokenLinkedToken, &linked, sizeof linked, &size) &&
          DuplicateTokenEx(linked.LinkedToken, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation,
                           TokenPrimary, &limited) &&
          !Elevated(limited);
    if (linked.LinkedToken != nullptr) CloseHandle(linked.LinkedToken);
  }
  CloseHandle(own);
  return got;
}
#else
bool ThisProcessIsElevated() {
  HANDLE own = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own)) return false;
  const bool elevated = Elevated(own);
  CloseHandle(own);
  return elevated;
}
#endif

DWORD Run(HANDLE token, std::vector<wchar_t> command) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const BOOL started = token == nullptr
                           ? CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                            nullptr, nullptr, &startup, &process)
                           : CreateProcessAsUserW(token, nullptr, command.data(), nullptr, nullptr,
                                                  TRUE, 0, nullptr, nullptr, &startup, &process);
  if (!started) {
    std::fprintf(stderr, "cannot start the command (error %lu)\n", GetLastError());
    return kNotStarted;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = kNotStarted;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

}  // namespace

int main() {
  const std::vector<wchar_t> command = CommandAfterOwnName();
  if (command.size() <= 1) {
    std::fprintf(stderr, "usage: %s COMMAND [ARGUMENTS...]\n", QUORVANE_PROMPT);
    return static_cast<int>(kNotStarted);
  }
  HANDLE token = nullptr;
#ifdef QUORVANE_LIMITED_PROMPT
  if (!LimitedToken(token)) {
    std::fprintf(stderr, "no limited token to be had (error %lu)\n", GetLastError());
    return static_cast<int>(kNotStarted);
  }
#else
  if (!ThisProcessIsElevated()) {
    std::fprintf(stderr, "the system did not start this prompt elevated\n");
    return static_cast<int>(kNotStarted);
  }
#endif
  const DWORD code = Run(token, command);
  if (token != nullptr) CloseHandle(token);
  return static_cast<int>(code);
}

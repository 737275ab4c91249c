/*
 * Starts a test program or a check script with its output sent to a log, leaves JUnit XML in the
 * results folder, and later adds up what that XML says. RunProgram tidies the XML the program
 * wrote itself, while RunCheck builds one test case from the exit code and the log. Summary works
 * from the files alone, so it must come after the runs and after the exit codes are stored.
 */
#include "tests/kit/program_runs.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "harness/junit_xml.h"
#include "harness/processes.h"
#include "harness/program_folder.h"
#include "tests/kit/kit_files.h"

namespace {

struct Counts {
  int passed = 0;
  int failed = 0;
  int skipped = 0;
};

// The whole number of the attribute NAME in the start tag TAG, or 0.
int Attribute(const std::string& tag, const char* name) {
  // The leading blank makes the whole attribute name match, not the tail of a longer one. In
  // <testsuite name="a" tests="5"> the key for tests ends just before the 5, and atoi stops at the
  // closing quote.
  const std::string key = std::string(" ") + name + "=\"";
  const std::size_t at = tag.find(key);
  return at == std::string::npos ? 0 : std::atoi(tag.c_str() + at + key.size());
}

// The counts each <testsuite> gives of its cases, as GoogleTest and the
// kit's own checks write them.
Counts CountCases(const std::string& xml) {
  Counts counts;
  // The blank after the name passes over the enclosing <testsuites>, whose totals would count each
  // case twice.
  for (std::size_t at = xml.find("<testsuite "); at != std::string::npos;
       at = xml.find("<testsuite ", at + 1)) {
    const std::string tag = xml.substr(at, xml.find('>', at) - at);
    const int failed = Attribute(tag, "failures") + Attribute(tag, "errors");
    const int skipped = Attribute(tag, "skipped") + Attribute(tag, "disabled");
    counts.failed += failed;
    counts.skipped += skipped;
    // The tests attribute includes the cases that failed or did not run: tests 5, failures 1,
    // skipped 1 and disabled 1 leave 2 passed.
    counts.passed += Attribute(tag, "tests") - failed - skipped;
  }
  return counts;
}

// Runs `command_line` with its output and errors into RESULTS_DIR\NAME.log.
// Gives its exit code, or -1 when it could not be started.
long Run(const std::string& command_line, const std::string& results, const std::string& name) {
  // TRUE makes the log's handle inheritable, without which a child process could not write through
  // it.
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  const std::string log = LogFile(results, name);
  const HANDLE output = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) return -1;
  const long code = RunToTheEnd(command_line, output);
  CloseHandle(output);
  return code;
}

}  // namespace

int RunProgram(const std::string& results, const std::string& name) {
  const std::string xml_path = ResultsFile(results, name);
  const long code =
      Run("\"" + ProgramFolder() + name + ".exe\" \"--gtest_output=xml:" + xml_path + "\"", results,
          name);
  std::string xml;
  // Rewrites the XML in place. Where there is none to read, none is made, and Summary counts that
  // as a failed case.
  if (ReadFile(xml_path, xml)) WriteFile(xml_path, XmlCharacters(xml, false));
  return static_cast<int>(code);
}

int RunCheck(const std::string& results, const std::string& name) {
  char shell[MAX_PATH] = "cmd.exe";
  GetEnvironmentVariableA("ComSpec", shell, MAX_PATH);
  const DWORD started = GetTickCount();
  // cmd.exe /c takes the quotes around the whole line off, and keeps the
  // ones around the script's path, which may hold spaces.
  const long code =
      Run(std::string("\"") + shell + "\" /d /c \"\"" + ProgramFolder() + name + ".cmd\"\"",
          results, name);
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is 0x200,
  // or 0.512 seconds.
  const double seconds = (GetTickCount() - started) / 1000.0;
  std::string output;
  ReadFile(LogFile(results, name), output);
  // A check that could not be started has code -1, so it too is written as a failure.
  const std::string failure = code == 0 ? std::string()
                                        : "<failure message=\"exit code " + std::to_string(code) +
                                              "\" type=\"exit code\">" +
                                              XmlCharacters(output, true) + "</failure>";
  const std::string xml_name = XmlCharacters(name, true);
  WriteFile(ResultsFile(results, name),
            OneCaseJunitXml(xml_name, xml_name, "kit", seconds, "", failure));
  return static_cast<int>(code);
}

int Summary(const std::string& results, const std::vector<std::string>& names) {
  Counts total;
  for (const std::string& name : names) {
    std::string xml;
    std::string exit_text;
    Counts counts;
    const char* note = "";
    if (!ReadFile(ResultsFile(results, name), xml)) {
      counts.failed = 1;
      note = " (it wrote no results)";
    } else {
      counts = CountCases(xml);
      if (ReadFile(ExitFile(results, name), exit_text) && std::atoi(exit_text.c_str()) != 0 &&
          counts.failed == 0) {
        // The added failure leaves the passed count alone: a program with 5 passes that exits with
        // 3 shows 5 passed, 1 failed.
        counts.failed = 1;
        note = " (it failed, yet its results show no failure)";
      }
    }
    std::printf("%-34s %d passed, %d failed, %d skipped%s\n", (name + ":").c_str(), counts.passed,
                counts.failed, counts.skipped, note);
    total.passed += counts.passed;
    total.failed += counts.failed;
    total.skipped += counts.skipped;
  }
  std::printf("%d passed, %d failed, %d skipped\n", total.passed, total.failed, total.skipped);
  return total.failed == 0 ? 0 : 1;
}

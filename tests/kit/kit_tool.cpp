// The test kit's own helper, a 32-bit program like the hosts it tests.
// Each program's results go to RESULTS_DIR\TEST-NAME.xml, where the common
// JUnit readers look for them, its output to RESULTS_DIR\NAME.log.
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
//     Exits with a mask of the keys the kit's tests are given (see
//     kKitKeys) that are not there now.
//   quorvane_kit remove-keys MASK
//     Deletes, with all below them, the keys of MASK: a run ends with the
//     registry as it found it.
//   quorvane_kit summary RESULTS_DIR NAME...
//     Counts the test cases in the XML of each NAME, and prints one line per
//     program and "N passed, N failed, N skipped" over all of them. A program
//     that wrote no XML, or that exited with a code other than 0
//     (RESULTS_DIR\NAME.exit) while its XML shows no failure, counts as one
//     failed case. Exits 0 only when none failed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness/junit_xml.h"
#include "harness/processes.h"
#include "harness/program_folder.h"
#include "harness/registry_tree.h"
#include "tests/kit/read_file.h"
#include "tests/kit/shipped_dll.h"
#include "tests/support/test_key.h"

namespace {

template <typename Function>
Function Find(const char* module, const char* name) {
  const HMODULE loaded = GetModuleHandleA(module);
  if (loaded == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(loaded, name)));
}

std::string RegistryText(const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                    KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
    return std::string();
  }
  char text[256] = "";
  DWORD size = sizeof text - 1;
  DWORD type = 0;
  std::string found;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
          ERROR_SUCCESS &&
      type == REG_SZ) {
    found.assign(text, strnlen(text, size));
  }
  RegCloseKey(key);
  return found;
}

const char* MachineName(USHORT machine) {
  switch (machine) {
    case IMAGE_FILE_MACHINE_I386:
      return "x86";
    case IMAGE_FILE_MACHINE_AMD64:
      return "x64";
    case 0xAA64:  // IMAGE_FILE_MACHINE_ARM64
      return "ARM64";
    case IMAGE_FILE_MACHINE_UNKNOWN:
      return "x86";  // IsWow64Process2's word for a process that is not under WoW64
  }
  return "other";
}

// The process and the system it runs on, as IsWow64Process2 tells them
// (Windows 10 1511 and later), or as older calls do.
void ReportArchitecture() {
  using IsWow64Process2Function = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
  const auto is_wow64_process2 = Find<IsWow64Process2Function>("kernel32.dll", "IsWow64Process2");
  USHORT process = 0;
  USHORT native = 0;
  if (is_wow64_process2 != nullptr && is_wow64_process2(GetCurrentProcess(), &process, &native)) {
    const bool wow64 = process != IMAGE_FILE_MACHINE_UNKNOWN;
    std::printf("Native architecture:  %s\n", MachineName(native));
    std::printf("This process:         x86%s%s\n", wow64 ? ", under WoW64" : "",
                wow64 && native == 0xAA64 ? ", emulated on ARM64" : "");
    return;
  }
  SYSTEM_INFO system = {};
  GetNativeSystemInfo(&system);
  const char* native_name = "other";
  switch (system.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_INTEL:
      native_name = "x86";
      break;
    case PROCESSOR_ARCHITECTURE_AMD64:
      native_name = "x64";
      break;
    case 12:  // PROCESSOR_ARCHITECTURE_ARM64
      native_name = "ARM64";
      break;
  }
  std::printf("Native architecture:  %s\n", native_name);
  std::printf("This process:         x86%s\n", RegistryViews() == 2 ? ", under WoW64" : "");
}

// Whether the process runs with an administrator's full token.
bool Elevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  const bool known =
      GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != FALSE;
  CloseHandle(token);
  if (known) return elevation.TokenIsElevated != 0;
  // Before Vista there is no elevation: an administrator has full rights.
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  BOOL member = FALSE;
  if (AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                               0, 0, 0, 0, &administrators)) {
    CheckTokenMembership(nullptr, administrators, &member);
    FreeSid(administrators);
  }
  return member != FALSE;
}

// The DLL the kit tests, in the report's form.
void ReportDll(const ShippedDll& dll) {
  if (!dll.read) {
    std::printf("Quorvane.dll:         not found beside the kit's programs\n");
    return;
  }
  std::printf("Quorvane.dll version: %s\n",
              dll.file_version.empty() ? "(none: no version resource)" : dll.file_version.c_str());
  std::printf("Quorvane.dll SHA-256: %s, %s\n", dll.sha256.c_str(),
              dll.listed ? "as the kit's SHA256SUMS lists it"
                         : "NOT as the kit's SHA256SUMS lists it (another file than the kit's)");
  std::printf("PE checksum:          %s\n",
              dll.checksum_valid ? "valid" : "WRONG (the file was changed after it was built)");
}

int Report() {
  using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);
  OSVERSIONINFOEXW version = {};
  version.dwOSVersionInfoSize = sizeof version;
  const auto rtl_get_version = Find<RtlGetVersionFunction>("ntdll.dll", "RtlGetVersion");
  if (rtl_get_version != nullptr) rtl_get_version(&version);
  const std::string product = RegistryText("ProductName");
  const std::string display = RegistryText("DisplayVersion");
  std::printf("Windows:              %s%s%s\n",
              product.empty() ? "(no product name)" : product.c_str(), display.empty() ? "" : " ",
              display.c_str());
  std::printf("Version and build:    %lu.%lu.%lu\n", version.dwMajorVersion, version.dwMinorVersion,
              version.dwBuildNumber);
  ReportArchitecture();
  std::printf("Registry views:       %s\n",
              RegistryViews() == 2 ? "2 (a 64-bit view, and the 32-bit view of 32-bit programs)"
                                   : "1 (32-bit Windows)");
  std::printf("ANSI code page:       %u\n", GetACP());
  const bool elevated = Elevated();
  std::printf("Elevated:             %s\n", elevated ? "yes" : "no");
  using WineGetVersionFunction = const char*(__cdecl*)();
  const auto wine_get_version = Find<WineGetVersionFunction>("ntdll.dll", "wine_get_version");
  if (wine_get_version != nullptr) std::printf("Wine:                 %s\n", wine_get_version());
  ReportDll(ReadShippedDll(ProgramFolder()));
  return elevated ? 0 : 3;
}

// The keys the kit's tests are given, in each root and view, by their bit
// in the masks of keys-absent and remove-keys. On 32-bit Windows both
// views of a root are the one key.
struct KitKey {
  HKEY root;
  REGSAM view;
};
const KitKey kKitKeys[] = {{HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY},
                           {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY},
                           {HKEY_CURRENT_USER, KEY_WOW64_64KEY},
                           {HKEY_CURRENT_USER, KEY_WOW64_32KEY}};

int KeysAbsent() {
  int absent = 0;
  for (std::size_t i = 0; i < sizeof kKitKeys / sizeof kKitKeys[0]; ++i) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(kKitKeys[i].root, kTestsKeyPath, 0, KEY_READ | kKitKeys[i].view, &key) ==
        ERROR_SUCCESS) {
      RegCloseKey(key);
    } else {
      absent |= 1 << i;
    }
  }
  return absent;
}

int RemoveKeys(int mask) {
  for (std::size_t i = 0; i < sizeof kKitKeys / sizeof kKitKeys[0]; ++i) {
    if (mask & (1 << i)) DeleteTree(kKitKeys[i].root, kTestsKeyPath, kKitKeys[i].view);
  }
  return 0;
}

struct Counts {
  int passed = 0;
  int failed = 0;
  int skipped = 0;
};

// Counts each <testcase> by what it holds: a <failure>, a skip, or neither.
Counts CountCases(const std::string& xml) {
  Counts counts;
  for (std::size_t at = xml.find("<testcase"); at != std::string::npos;
       at = xml.find("<testcase", at + 1)) {
    const std::size_t tag_end = xml.find('>', at);
    if (tag_end == std::string::npos) break;
    std::string testcase = xml.substr(at, tag_end - at + 1);
    if (xml[tag_end - 1] != '/') {
      const std::size_t close = xml.find("</testcase>", tag_end);
      testcase = xml.substr(at, (close == std::string::npos ? xml.size() : close) - at);
    }
    if (testcase.find("<failure") != std::string::npos) {
      ++counts.failed;
    } else if (testcase.find("result=\"skipped\"") != std::string::npos ||
               testcase.find("<skipped") != std::string::npos) {
      ++counts.skipped;
    } else {
      ++counts.passed;
    }
  }
  return counts;
}

std::string ResultsFile(const std::string& results, const std::string& name) {
  return results + "\\TEST-" + name + ".xml";
}

int Summary(int argc, char** argv) {
  const std::string results = argv[2];
  Counts total;
  for (int i = 3; i < argc; ++i) {
    const std::string name = argv[i];
    std::string xml;
    std::string exit_text;
    Counts counts;
    const char* note = "";
    if (!ReadFile(ResultsFile(results, name), xml)) {
      counts.failed = 1;
      note = " (it wrote no results)";
    } else {
      counts = CountCases(xml);
      if (ReadFile(results + "\\" + name + ".exit", exit_text) &&
          std::atoi(exit_text.c_str()) != 0 && counts.failed == 0) {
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

// The length of the UTF-8 sequence at `at` that is a character XML can
// hold, or 0.
std::size_t XmlCharacterLength(const std::string& bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
  std::size_t length = 0;
  unsigned long code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > bytes.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  const unsigned long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10FFFF) return 0;
  if ((code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF) return 0;
  return length;
}

// Any bytes as characters XML can hold: each byte that is not part of one
// is written as the text \xNN. With `markup`, the characters that XML
// reads as markup are escaped too, for text and attribute values.
std::string XmlCharacters(const std::string& bytes, bool markup) {
  std::string written;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = XmlCharacterLength(bytes, at);
    if (length == 0) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(bytes[at]));
      written += code;
      ++at;
      continue;
    }
    const char* escaped = nullptr;
    if (markup) {
      switch (bytes[at]) {
        case '&':
          escaped = "&amp;";
          break;
        case '<':
          escaped = "&lt;";
          break;
        case '>':
          escaped = "&gt;";
          break;
        case '"':
          escaped = "&quot;";
          break;
      }
    }
    if (escaped != nullptr) {
      written += escaped;
    } else {
      written.append(bytes, at, length);
    }
    at += length;
  }
  return written;
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  file.close();
  if (!file) std::fprintf(stderr, "quorvane_kit: cannot write %s\n", path.c_str());
  return static_cast<bool>(file);
}

// Runs `command_line` with its output and errors into RESULTS_DIR\NAME.log.
// Gives its exit code, or -1 when it could not be started.
long Run(const std::string& command_line, const std::string& results, const std::string& name) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  const std::string log = results + "\\" + name + ".log";
  const HANDLE output = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) return -1;
  const long code = RunToTheEnd(command_line, output);
  CloseHandle(output);
  return code;
}

int Program(const std::string& results, const std::string& name) {
  const std::string xml_path = ResultsFile(results, name);
  const long code =
      Run("\"" + ProgramFolder() + name + ".exe\" \"--gtest_output=xml:" + xml_path + "\"", results,
          name);
  std::string xml;
  if (ReadFile(xml_path, xml)) WriteFile(xml_path, XmlCharacters(xml, false));
  return static_cast<int>(code);
}

int Check(const std::string& results, const std::string& name) {
  char shell[MAX_PATH] = "cmd.exe";
  GetEnvironmentVariableA("ComSpec", shell, MAX_PATH);
  const DWORD started = GetTickCount();
  // cmd.exe /c takes the quotes around the whole line off, and keeps the
  // ones around the script's path, which may hold spaces.
  const long code =
      Run(std::string("\"") + shell + "\" /d /c \"\"" + ProgramFolder() + name + ".cmd\"\"",
          results, name);
  const double seconds = (GetTickCount() - started) / 1000.0;
  std::string output;
  ReadFile(results + "\\" + name + ".log", output);
  const std::string failure = code == 0 ? std::string()
                                        : "<failure message=\"exit code " + std::to_string(code) +
                                              "\" type=\"exit code\">" +
                                              XmlCharacters(output, true) + "</failure>";
  const std::string xml_name = XmlCharacters(name, true);
  WriteFile(ResultsFile(results, name),
            OneCaseJunitXml(xml_name, xml_name, "kit", seconds, "", failure));
  return static_cast<int>(code);
}

int Dll(const std::string& results) {
  const ShippedDll dll = ReadShippedDll(ProgramFolder());
  ReportDll(dll);
  std::string properties;
  const auto property = [&](const char* name, const std::string& value) {
    properties += "      <property name=\"" + std::string(name) + "\" value=\"" +
                  XmlCharacters(value, true) + "\"/>\n";
  };
  property("Quorvane.dll file version", dll.file_version);
  property("Quorvane.dll SHA-256", dll.sha256);
  property("Quorvane.dll listed in SHA256SUMS", dll.listed ? "yes" : "no");
  property("Quorvane.dll PE checksum", dll.checksum_valid ? "valid" : "wrong");
  const char* wrong = !dll.read ? "there is no Quorvane.dll to read"
                      : !dll.checksum_valid
                          ? "the PE checksum is wrong: the file was changed after it was built"
                          : nullptr;
  const std::string failure = wrong == nullptr ? std::string()
                                               : "<failure message=\"" + std::string(wrong) +
                                                     "\" type=\"dll\">" + wrong + "</failure>";
  WriteFile(ResultsFile(results, "quorvane_dll"),
            OneCaseJunitXml("quorvane_dll", "the Quorvane.dll under test", "kit", 0, properties,
                            failure));
  return wrong == nullptr ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "report") == 0) return Report();
  if (argc == 2 && std::strcmp(argv[1], "views") == 0) {
    return RegistryViews();
  }
  if (argc >= 3 && std::strcmp(argv[1], "summary") == 0) return Summary(argc, argv);
  if (argc == 4 && std::strcmp(argv[1], "program") == 0) return Program(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "check") == 0) return Check(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "dll") == 0) return Dll(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "keys-absent") == 0) return KeysAbsent();
  if (argc == 3 && std::strcmp(argv[1], "remove-keys") == 0) return RemoveKeys(std::atoi(argv[2]));
  std::fprintf(stderr,
               "usage: quorvane_kit report | views | program RESULTS_DIR NAME | "
               "check RESULTS_DIR NAME | dll RESULTS_DIR | keys-absent | remove-keys MASK | "
               "summary RESULTS_DIR NAME...\n");
  return 2;
}

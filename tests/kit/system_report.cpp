/*
 * Gathers facts about Windows, the process and the DLL beside the program. Report prints them for
 * a reader and turns elevation into its exit code; ReportDll prints the DLL's part alone and also
 * writes it as a JUnit test case. Both take the DLL's facts from ReadShippedDll and show them
 * through PrintDll. Functions that some systems lack are looked up at run time, so that their
 * absence changes the report and does not keep the program from starting.
 */
#include "tests/kit/system_report.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "harness/junit_xml.h"
#include "harness/processes.h"
#include "harness/program_folder.h"
#include "tests/kit/kit_files.h"
#include "tests/kit/shipped_dll.h"

namespace {

// Looks only in modules the process has already loaded, and gives null when the module or the
// function is not there. Callers must test for null before the call.
template <typename Function>
Function Find(const char* module, const char* name) {
  const HMODULE loaded = GetModuleHandleA(module);
  if (loaded == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(loaded, name)));
}

std::string RegistryText(const char* name) {
  HKEY key = nullptr;
  // Without KEY_WOW64_64KEY a 32-bit process on 64-bit Windows would be sent to the WOW6432Node
  // copy of this key.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                    KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
    return std::string();
  }
  char text[256] = "";
  DWORD size = sizeof text - 1;
  DWORD type = 0;
  std::string found;
  // A value that does not fit the buffer makes the query fail, and one of another type is passed
  // over; both give an empty string, as a missing value does.
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
          ERROR_SUCCESS &&
      type == REG_SZ) {
    // The stored size usually counts the terminator, but the registry does not ensure there is
    // one. strnlen handles both: "Pro" stored in 4 bytes or in 3 gives 3 characters.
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
    default:
      return "other";
  }
}

// The process and the system it runs on, as IsWow64Process2 tells them
// (Windows 10 1511 and later), or as older calls do.
void ReportArchitecture() {
  using IsWow64Process2Function = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
  const auto is_wow64_process2 = Find<IsWow64Process2Function>("kernel32.dll", "IsWow64Process2");
  USHORT process = 0;
  USHORT native = 0;
  if (is_wow64_process2 != nullptr && is_wow64_process2(GetCurrentProcess(), &process, &native)) {
    // For an x86 process on x64 Windows the call gives I386 and AMD64, so this is true. On 32-bit
    // Windows process is UNKNOWN and the WoW64 note is left out.
    const bool wow64 = process != IMAGE_FILE_MACHINE_UNKNOWN;
    std::printf("Native architecture:  %s\n", MachineName(native));
    std::printf("This process:         x86%s%s\n", wow64 ? ", under WoW64" : "",
                wow64 && native == 0xAA64 ? ", emulated on ARM64" : "");
    return;
  }
  SYSTEM_INFO system = {};
  // GetSystemInfo would describe the emulated x86 processor to a process under WoW64; this call
  // describes the real one.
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
    default:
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
  // Kept apart from the answer itself: false means the system could not tell, which leads to the
  // group test below, not that the process lacks elevation.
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
    // A null token means the caller's own. The group must be enabled in it, not merely listed. If
    // the SID or the check fails, member stays FALSE and the answer is no.
    CheckTokenMembership(nullptr, administrators, &member);
    FreeSid(administrators);
  }
  return member != FALSE;
}

// The DLL the kit tests, in the report's form.
void PrintDll(const ShippedDll& dll) {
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

}  // namespace

int Report() {
  using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);
  OSVERSIONINFOEXW version = {};
  // RtlGetVersion expects the size to be set beforehand. Unlike GetVersionEx, it does not fit its
  // answer to the program's manifest. Were it not found, the zeros from the initialiser would be
  // printed.
  version.dwOSVersionInfoSize = sizeof version;
  const auto rtl_get_version = Find<RtlGetVersionFunction>("ntdll.dll", "RtlGetVersion");
  if (rtl_get_version != nullptr) rtl_get_version(&version);
  const std::string product = RegistryText("ProductName");
  const std::string display = RegistryText("DisplayVersion");
  // DisplayVersion is missing on older systems; the blank before it is then dropped as well.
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
  // Wine's ntdll.dll exports this function and Windows' own does not, so finding it is the test
  // for Wine.
  const auto wine_get_version = Find<WineGetVersionFunction>("ntdll.dll", "wine_get_version");
  if (wine_get_version != nullptr) std::printf("Wine:                 %s\n", wine_get_version());
  PrintDll(ReadShippedDll(ProgramFolder()));
  // Only elevation decides the exit code: a missing or altered DLL is printed above but does not
  // change it.
  return elevated ? 0 : 3;
}

int ReportDll(const std::string& results) {
  const ShippedDll dll = ReadShippedDll(ProgramFolder());
  PrintDll(dll);
  std::string properties;
  // Appends one element to properties at each call, so they stand in the order of the calls below.
  // The value goes through XmlCharacters but the name goes in as it is, so a name must hold no XML
  // markup.
  const auto property = [&](const char* name, const std::string& value) {
    properties += "      <property name=\"" + std::string(name) + "\" value=\"" +
                  XmlCharacters(value, true) + "\"/>\n";
  };
  property("Quorvane.dll file version", dll.file_version);
  property("Quorvane.dll SHA-256", dll.sha256);
  property("Quorvane.dll listed in SHA256SUMS", dll.listed ? "yes" : "no");
  property("Quorvane.dll PE checksum", dll.checksum_valid ? "valid" : "wrong");
  // Whether the DLL was read is asked first, because checksum_valid is false for an unread DLL too
  // and would give the wrong reason. An unlisted hash is recorded as a property and is not a
  // failure.
  const char* wrong = !dll.read ? "there is no Quorvane.dll to read"
                      : !dll.checksum_valid
                          ? "the PE checksum is wrong: the file was changed after it was built"
                          : nullptr;
  // The reason goes in unescaped, as attribute and as text, so the messages above must stay free
  // of quotes, '<' and '&'.
  const std::string failure = wrong == nullptr ? std::string()
                                               : "<failure message=\"" + std::string(wrong) +
                                                     "\" type=\"dll\">" + wrong + "</failure>";
  WriteFile(ResultsFile(results, "quorvane_dll"),
            OneCaseJunitXml("quorvane_dll", "the Quorvane.dll under test", "kit", 0, properties,
                            failure));
  return wrong == nullptr ? 0 : 1;
}

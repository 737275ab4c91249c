// What each export of the shipped Quorvane.dll costs per call, against the
// same system calls written out here by hand (the floor the library cannot
// go below) and against starting one reg.exe per change. All are measured in
// one run, interleaved round by round, so drift hits them alike.
//   quorvane_bench [--short] [--rounds N] [--calibrate]   (505 rounds by default)

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/import_table.h"
#include "tests/wine/quorvane_module.h"

namespace {

constexpr REGSAM kAccess = KEY_ALL_ACCESS | KEY_WOW64_64KEY;
const char kBase[] = "Software\\QuorvaneBench";
const char kText[] = "C:\\Program Files\\Vendor\\Application";

double NowNs() {
  static const double ns_per_tick = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1e9 / static_cast<double>(frequency.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * ns_per_tick;
}

[[noreturn]] void Fail(const char* what, LONG code) {
  std::printf("benchmark failed: %s gave %ld\n", what, code);
  std::exit(1);
}

void Expect(const char* what, LONG result) {
  if (result != 0) Fail(what, result);
}

std::string Path(const char* leaf, int index = -1) {
  std::string path = std::string(kBase) + "\\" + leaf;
  if (index >= 0) path += "\\K" + std::to_string(index);
  return path;
}

void DeleteBenchKeys() {
  HKEY software = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, kAccess, &software) != 0) return;
  RegDeleteTreeA(software, "QuorvaneBench");
  RegDeleteKeyExA(software, "QuorvaneBench", KEY_WOW64_64KEY, 0);
  RegCloseKey(software);
}

// The calls each export is required to make, written out by hand.
LONG FloorSet(const char* key, const char* name, const char* text) {
  HKEY handle = nullptr;
  DWORD disposition = 0;
  LONG result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, kAccess, nullptr, &handle,
                                &disposition);
  if (result != 0) return result;
  result = RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1));
  RegFlushKey(handle);
  RegCloseKey(handle);
  return result;
}

LONG FloorDeleteValue(const char* key, const char* name) {
  HKEY handle = nullptr;
  LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, kAccess, &handle);
  if (result != 0) return result;
  result = RegDeleteValueA(handle, name);
  RegFlushKey(handle);
  RegCloseKey(handle);
  return result == ERROR_FILE_NOT_FOUND ? 0 : result;
}

LONG FloorDeleteKey(const char* key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, kAccess, &handle) != 0) return -1;
  LONG result = -1;
  if (const HMODULE advapi32 = LoadLibraryA("advapi32.dll")) {
    if (const FARPROC found = GetProcAddress(advapi32, "RegDeleteKeyExA")) {
      const auto delete_key =
          reinterpret_cast<decltype(&RegDeleteKeyExA)>(reinterpret_cast<void (*)()>(found));
      result = delete_key(HKEY_LOCAL_MACHINE, key, KEY_WOW64_64KEY, 0);
    }
    FreeLibrary(advapi32);
  }
  RegFlushKey(handle);
  RegCloseKey(handle);
  return result;
}

LONG RegExeAdd() {
  char command[256];
  std::snprintf(command, sizeof command,
                "reg.exe add \"HKLM\\%s\\RegExe\" /v V /t REG_SZ /d \"%s\" /f /reg:64", kBase,
                kText);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE nul =
      CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = startup.hStdError = nul;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    CloseHandle(nul);
    return static_cast<LONG>(GetLastError());
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 1;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(nul);
  return static_cast<LONG>(exit_code);
}

// One thing measured: `prepare` makes what a batch of `calls` will use,
// untimed; `run` makes the calls.
struct Measure {
  const char* name;
  int calls;
  std::function<void(int calls)> prepare;
  std::function<void(int calls)> run;
  std::vector<double> ns_per_call = {};
};

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const std::size_t at = static_cast<std::size_t>(fraction * (values.size() - 1) + 0.5);
  return values[at];
}
double Median(const std::vector<double>& values) { return Percentile(values, 0.5); }

// Each round runs every group, in an order that turns by one group from
// round to round; the members of a group run side by side, so that a pair
// compared in a round met the same conditions. Their order flips after each
// full turn, so each member meets each neighbour, in each position, equally
// often (flipping every round would not: the group after reg.exe would then
// have one member first more often than the other).
using Groups = std::vector<std::vector<std::size_t>>;
void RunInterleaved(std::vector<Measure>& measures, const Groups& groups, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    const bool flipped = (round / groups.size()) % 2 == 1;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const std::vector<std::size_t>& group = groups[(g + round) % groups.size()];
      for (std::size_t k = 0; k < group.size(); ++k) {
        Measure& measure = measures[group[flipped ? group.size() - 1 - k : k]];
        if (measure.prepare) measure.prepare(measure.calls);
        const double start = NowNs();
        measure.run(measure.calls);
        measure.ns_per_call.push_back((NowNs() - start) / measure.calls);
      }
    }
  }
}

void Print(const Measure& measure) {
  const double median = Median(measure.ns_per_call);
  std::printf("  %-36s %12.0f ns   p10 %+5.1f%%  p90 %+5.1f%%\n", measure.name, median,
              100 * (Percentile(measure.ns_per_call, 0.1) / median - 1),
              100 * (Percentile(measure.ns_per_call, 0.9) / median - 1));
}

// a/b over the rounds, each ratio from one round's side-by-side batches.
void PrintPairedRatio(const char* what, const Measure& a, const Measure& b) {
  std::vector<double> ratios;
  for (std::size_t round = 0; round < a.ns_per_call.size(); ++round) {
    ratios.push_back(a.ns_per_call[round] / b.ns_per_call[round]);
  }
  std::printf("  %-36s %.3f   p10 %.3f  p90 %.3f\n", what, Median(ratios), Percentile(ratios, 0.1),
              Percentile(ratios, 0.9));
}

void MakeValues(const char* key, int count) {
  HKEY handle = nullptr;
  Expect("preparing values", RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, kAccess,
                                             nullptr, &handle, nullptr));
  for (int i = 0; i < count; ++i) {
    const std::string name = "V" + std::to_string(i);
    RegSetValueExA(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(kText),
                   sizeof kText);
  }
  RegCloseKey(handle);
}

void MakeKeys(const char* leaf, int count) {
  for (int i = 0; i < count; ++i) {
    HKEY handle = nullptr;
    Expect("preparing keys", RegCreateKeyExA(HKEY_LOCAL_MACHINE, Path(leaf, i).c_str(), 0, nullptr,
                                             0, kAccess, nullptr, &handle, nullptr));
    RegCloseKey(handle);
  }
}

std::size_t ImportCount(HMODULE module) {
  std::size_t count = 0;
  ForEachImportByName(module, [&](const char*, DWORD&) { ++count; });
  return count;
}

unsigned long FileSize(HMODULE module) {
  char file[MAX_PATH];
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetModuleFileNameA(module, file, sizeof file) == 0 ||
      !GetFileAttributesExA(file, GetFileExInfoStandard, &data)) {
    Fail("reading the size of a DLL", static_cast<LONG>(GetLastError()));
  }
  return data.nFileSizeLow;
}

void LoadAndUnload(const char* file, int times) {
  for (int i = 0; i < times; ++i) {
    const HMODULE module = LoadLibraryA(file);
    if (module == nullptr) Fail(file, static_cast<LONG>(GetLastError()));
    FreeLibrary(module);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool short_run = false;
  // Calibration times each export against itself in the floor's place: any
  // ratio away from 1 is then the method's own error.
  bool calibrate = false;
  int rounds = 505;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--short") == 0) {
      short_run = true;
      rounds = 2;
    } else if (std::strcmp(argv[i], "--calibrate") == 0) {
      calibrate = true;
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::printf("usage: quorvane_bench [--short] [--rounds N] [--calibrate]\n");
      return 2;
    }
  }
  const int batch = short_run ? 10 : 50;
  const int reg_exe_batch = 1;

  // Loading is measured before the benchmark holds Quorvane.dll itself.
  {
    const HMODULE quorvane = LoadLibraryA("Quorvane.dll");
    const HMODULE empty = LoadLibraryA("QuorvaneEmpty.dll");
    if (quorvane == nullptr || empty == nullptr) Fail("LoadLibraryA", GetLastError());
    std::printf(
        "Quorvane.dll: %lu bytes, %u imported functions; QuorvaneEmpty.dll: %lu bytes, "
        "%u imported functions\n",
        FileSize(quorvane), unsigned(ImportCount(quorvane)), FileSize(empty),
        unsigned(ImportCount(empty)));
    FreeLibrary(quorvane);
    FreeLibrary(empty);
    std::vector<Measure> loads = {
        {"LoadLibraryA+FreeLibrary Quorvane", batch, nullptr,
         [](int n) { LoadAndUnload("Quorvane.dll", n); }},
        {"LoadLibraryA+FreeLibrary empty DLL", batch, nullptr,
         [](int n) { LoadAndUnload("QuorvaneEmpty.dll", n); }},
    };
    RunInterleaved(loads, {{0, 1}}, rounds);
    std::printf("load and unload, per cycle:\n");
    for (const Measure& measure : loads) Print(measure);
    PrintPairedRatio("ratio Quorvane/empty DLL", loads[0], loads[1]);
  }

  const QuorvaneExports& q = Quorvane();
  DeleteBenchKeys();
  const std::string set_key = Path("Set");
  const std::string values_key = Path("Values");
  std::vector<Measure> measures = {
      {"RegDBSetKeyValue_64 (text)", batch, nullptr,
       [&](int n) {
         for (int i = 0; i < n; ++i) {
           Expect("RegDBSetKeyValue_64",
                  q.set_key_value(HKEY_LOCAL_MACHINE, set_key.c_str(), "V", 1, kText));
         }
       }},
      {"floor: create, set, flush, close", batch, nullptr,
       [&](int n) {
         for (int i = 0; i < n; ++i)
           Expect("floor set",
                  calibrate ? q.set_key_value(HKEY_LOCAL_MACHINE, set_key.c_str(), "V", 1, kText)
                            : FloorSet(set_key.c_str(), "V", kText));
       }},
      {"RegDeleteValue_64", batch, [&](int n) { MakeValues(values_key.c_str(), n); },
       [&](int n) {
         for (int i = 0; i < n; ++i) {
           const std::string name = "V" + std::to_string(i);
           Expect("RegDeleteValue_64",
                  q.delete_value(HKEY_LOCAL_MACHINE, values_key.c_str(), name.c_str()));
         }
       }},
      {"floor: open, delete, flush, close", batch,
       [&](int n) { MakeValues(values_key.c_str(), n); },
       [&](int n) {
         for (int i = 0; i < n; ++i) {
           const std::string name = "V" + std::to_string(i);
           Expect("floor delete value",
                  calibrate ? q.delete_value(HKEY_LOCAL_MACHINE, values_key.c_str(), name.c_str())
                            : FloorDeleteValue(values_key.c_str(), name.c_str()));
         }
       }},
      {"RegDBDelKey_64", batch, [](int n) { MakeKeys("Keys", n); },
       [&](int n) {
         for (int i = 0; i < n; ++i) {
           Expect("RegDBDelKey_64", q.delete_key(HKEY_LOCAL_MACHINE, Path("Keys", i).c_str()));
         }
       }},
      {"floor: open, look up, delete, close", batch, [](int n) { MakeKeys("Keys", n); },
       [&](int n) {
         for (int i = 0; i < n; ++i)
           Expect("floor delete key",
                  calibrate ? q.delete_key(HKEY_LOCAL_MACHINE, Path("Keys", i).c_str())
                            : FloorDeleteKey(Path("Keys", i).c_str()));
       }},
      {"reg.exe add /reg:64, one process", reg_exe_batch, nullptr,
       [](int n) {
         for (int i = 0; i < n; ++i) Expect("reg.exe add", RegExeAdd());
       }},
  };
  RunInterleaved(measures, {{0, 1}, {2, 3}, {4, 5}, {6}}, rounds);
  DeleteBenchKeys();

  std::printf("per call, median of %d interleaved rounds (%d calls a round; reg.exe 1):\n", rounds,
              batch);
  for (const Measure& measure : measures) Print(measure);
  std::printf("export/%s, median of the rounds' ratios:\n",
              calibrate ? "the same export (calibration)" : "floor");
  PrintPairedRatio("RegDBSetKeyValue_64 / floor", measures[0], measures[1]);
  PrintPairedRatio("RegDeleteValue_64 / floor", measures[2], measures[3]);
  PrintPairedRatio("RegDBDelKey_64 / floor", measures[4], measures[5]);
  std::printf("ratio reg.exe/RegDBSetKeyValue_64: %.0fx\n",
              Median(measures[6].ns_per_call) / Median(measures[0].ns_per_call));
  return 0;
}

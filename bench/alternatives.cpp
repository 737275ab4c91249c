// The changes a setup makes, made each way a setup author could make them:
// through the exports, the Win32 calls by hand with and without a flush of
// each handle, one reg.exe per change, two NSIS installers, one with
// NSIS's own instructions and one with the release's include, and two Inno
// Setup setups, one with Inno's own functions and one with the release's
// include. Each round makes every method's batch, in an order that flips
// every round, and afterwards checks the registry: every method must leave
// the same state in both views, or the benchmark stops.
//
// A key's changes: four texts and four numbers set, a value deleted and a
// subkey deleted. Before a batch, each key it changes exists in both views
// with the value "Old" and the subkey "Gone"; afterwards the 64-bit view
// holds the new values alone, and the 32-bit view is as it was.

#include "bench/alternatives.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "harness/processes.h"
#include "harness/program_folder.h"
#include "harness/quorvane_module.h"

namespace {

constexpr DWORD kNumber = 1126;
// How an Inno Setup setup is started with nothing shown.
constexpr char kInnoSilent[] = "/VERYSILENT /SUPPRESSMSGBOXES";
const char kNumberHex[] = "466";
const char kOldText[] = "old";
// Must equal what Workload adds for a key: 4 texts + 4 numbers + 1 value deleted + 1 subkey
// deleted. Batch sizes are turned into key counts by dividing by it.
constexpr int kChangesPerKey = 10;

// Each key's path without its number.
const std::string kKeyPrefix = BenchPath("Changes\\K");

std::string ChangesKey(int key) { return kKeyPrefix + std::to_string(key); }

// For kDeleteKey, `key` is the full path of the subkey to delete and `name` is empty; for the
// other kinds `key` holds the value called `name`.
struct Change {
  enum Kind { kSetText, kSetNumber, kDeleteValue, kDeleteKey } kind;
  std::string key;
  std::string name;
};

// The changes of a batch of `changes`, key after key.
std::vector<Change> Workload(int changes) {
  std::vector<Change> workload;
  // Adds whole keys until there are enough changes, and the resize below cuts off any surplus: 20
  // changes fill K0 and K1 exactly, while 15 would build 20 and drop the last 5. CheckState
  // expects finished keys, so batches here are multiples of kChangesPerKey.
  for (int key = 0; static_cast<int>(workload.size()) < changes; ++key) {
    const std::string path = ChangesKey(key);
    for (int i = 0; i < 4; ++i)
      workload.push_back({Change::kSetText, path, "T" + std::to_string(i)});
    for (int i = 0; i < 4; ++i) {
      workload.push_back({Change::kSetNumber, path, "N" + std::to_string(i)});
    }
    workload.push_back({Change::kDeleteValue, path, "Old"});
    workload.push_back({Change::kDeleteKey, path + "\\Gone", ""});
  }
  workload.resize(changes);
  return workload;
}

// --- The state before and after -------------------------------------------

void PrepareKeys(int keys) {
  // Both views get the same start, so a change that lands in the wrong view shows up as a
  // difference there.
  for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    // Clears what the previous method left, so its new values can't pass for this method's work.
    DeleteBenchKey(view);
    for (int key = 0; key < keys; ++key) {
      HKEY handle = nullptr;
      Expect("preparing a key",
             RegCreateKeyExA(HKEY_LOCAL_MACHINE, ChangesKey(key).c_str(), 0, nullptr, 0,
                             KEY_ALL_ACCESS | view, nullptr, &handle, nullptr));
      // The size counts the terminating null, since kOldText is an array: 4 bytes for "old".
      Expect("preparing a value",
             RegSetValueExA(handle, "Old", 0, REG_SZ, reinterpret_cast<const BYTE*>(kOldText),
                            sizeof kOldText));
      HKEY gone = nullptr;
      Expect("preparing a subkey", RegCreateKeyExA(handle, "Gone", 0, nullptr, 0,
                                                   KEY_ALL_ACCESS | view, nullptr, &gone, nullptr));
      RegCloseKey(gone);
      RegCloseKey(handle);
    }
  }
}

// Shared by ViewState and ExpectedState, so that both write a text in the same form and can be
// compared as strings.
std::string TextEntry(const std::string& name, const char* text) {
  return name + " REG_SZ " + text;
}

// What one view holds below the benchmark's Changes key, a line an entry,
// in order.
std::vector<std::string> ViewState(REGSAM view) {
  std::vector<std::string> state;
  HKEY changes = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, BenchPath("Changes").c_str(), 0, KEY_READ | view,
                    &changes) != 0) {
    // A missing Changes key gives an empty state, which CheckState reports as a difference when it
    // expects at least one key.
    return state;
  }
  char key_name[256];
  for (DWORD k = 0; RegEnumKeyA(changes, k, key_name, sizeof key_name) == 0; ++k) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(changes, key_name, 0, KEY_READ | view, &key) != 0) continue;
    const std::string prefix = std::string(key_name) + ": ";
    char name[256];
    for (DWORD s = 0; RegEnumKeyA(key, s, name, sizeof name) == 0; ++s) {
      state.push_back(prefix + "key " + name);
    }
    BYTE data[512];
    for (DWORD v = 0;; ++v) {
      // The sizes are set anew for each value because RegEnumValueA overwrites them with the
      // lengths it found; carried over, a short name would leave too little room for a longer one.
      DWORD name_size = sizeof name, data_size = sizeof data, type = 0;
      if (RegEnumValueA(key, v, name, &name_size, nullptr, &type, data, &data_size) != 0) break;
      if (type == REG_SZ) {
        state.push_back(prefix + TextEntry(name, reinterpret_cast<const char*>(data)));
      } else if (type == REG_DWORD && data_size == sizeof(DWORD)) {
        DWORD number = 0;
        std::memcpy(&number, data, sizeof number);
        state.push_back(prefix + name + " REG_DWORD " + std::to_string(number));
      } else {
        // Other types, and numbers of an unexpected size, are still listed, in a form
        // ExpectedState never produces, so they fail the check.
        state.push_back(prefix + name + " of type " + std::to_string(type));
      }
    }
    RegCloseKey(key);
  }
  RegCloseKey(changes);
  // Enumeration order isn't part of the state. Both lists are sorted as plain strings, so K10
  // coming before K2 does no harm.
  std::sort(state.begin(), state.end());
  return state;
}

// What a view must hold after the changes of `keys` keys.
std::vector<std::string> ExpectedState(int keys, REGSAM view) {
  std::vector<std::string> state;
  for (int key = 0; key < keys; ++key) {
    const std::string prefix = "K" + std::to_string(key) + ": ";
    // No method should touch the 32-bit view, so it must still hold what PrepareKeys made: two
    // entries a key.
    if (view == KEY_WOW64_32KEY) {
      state.push_back(prefix + "key Gone");
      state.push_back(prefix + TextEntry("Old", kOldText));
      continue;
    }
    // Eight entries a key, and none for "Old" or "Gone": either one left behind counts as a
    // difference.
    for (int i = 0; i < 4; ++i) {
      state.push_back(prefix + "N" + std::to_string(i) + " REG_DWORD " + std::to_string(kNumber));
      state.push_back(prefix + TextEntry("T" + std::to_string(i), kBenchText));
    }
  }
  std::sort(state.begin(), state.end());
  return state;
}

// Stops the benchmark when `method` left other than the state its changes
// make, naming the first difference.
void CheckState(const std::string& method, int keys) {
  for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    const std::vector<std::string> found = ViewState(view);
    const std::vector<std::string> expected = ExpectedState(keys, view);
    if (found == expected) continue;
    // The form with both ends copes with lists of unequal length. If "Old" survived in K0, the
    // lists part after N3: found has "K0: Old REG_SZ old" where expected has K0's T0 entry.
    const auto differ = std::mismatch(found.begin(), found.end(), expected.begin(), expected.end());
    std::printf("benchmark failed: %s left the %s view otherwise: found \"%s\", expected \"%s\"\n",
                method.c_str(), view == KEY_WOW64_64KEY ? "64-bit" : "32-bit",
                differ.first == found.end() ? "nothing more" : differ.first->c_str(),
                differ.second == expected.end() ? "nothing more" : differ.second->c_str());
    std::exit(1);
  }
}

// --- The methods ------------------------------------------------------------

LONG ThroughTheExports(const Change& change) {
  // No view is passed here; that the changes reach the 64-bit view is what CheckState confirms.
  // The types 1 and 4 are REG_SZ and REG_DWORD, and the number travels as hex text.
  const ExportPointers& q = Quorvane().exports;
  switch (change.kind) {
    case Change::kSetText:
      return q.set_key_value(HKEY_LOCAL_MACHINE, change.key.c_str(), change.name.c_str(), 1,
                             kBenchText);
    case Change::kSetNumber:
      return q.set_key_value(HKEY_LOCAL_MACHINE, change.key.c_str(), change.name.c_str(), 4,
                             kNumberHex);
    case Change::kDeleteValue:
      return q.delete_value(HKEY_LOCAL_MACHINE, change.key.c_str(), change.name.c_str());
    case Change::kDeleteKey:
      return q.delete_key(HKEY_LOCAL_MACHINE, change.key.c_str());
  }
  // Not reached for the four kinds above; being nonzero, it would count as a failure in
  // EachChange.
  return -1;
}

// As a setup author writes them: a handle to set or delete a value through,
// closed at once, flushed first or not; a key deleted by its path.
LONG ByHand(const Change& change, bool flush) {
  if (change.kind == Change::kDeleteKey) {
    // This call removes a key only if it has no subkeys, which holds for "Gone" as PrepareKeys
    // makes it.
    return RegDeleteKeyExA(HKEY_LOCAL_MACHINE, change.key.c_str(), KEY_WOW64_64KEY, 0);
  }
  HKEY handle = nullptr;
  // Deleting a value opens the key, so a missing key is an error and isn't created; setting a
  // value creates the key if need be. kBenchAccess selects the 64-bit view for both.
  LONG result =
      change.kind == Change::kDeleteValue
          ? RegOpenKeyExA(HKEY_LOCAL_MACHINE, change.key.c_str(), 0, kBenchAccess, &handle)
          : RegCreateKeyExA(HKEY_LOCAL_MACHINE, change.key.c_str(), 0, nullptr, 0, kBenchAccess,
                            nullptr, &handle, nullptr);
  if (result != 0) return result;
  if (change.kind == Change::kSetText) {
    result = RegSetValueExA(handle, change.name.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(kBenchText), sizeof kBenchText);
  } else if (change.kind == Change::kSetNumber) {
    result = RegSetValueExA(handle, change.name.c_str(), 0, REG_DWORD,
                            reinterpret_cast<const BYTE*>(&kNumber), sizeof kNumber);
  } else {
    result = RegDeleteValueA(handle, change.name.c_str());
  }
  // RegFlushKey returns once the hive's changes are on disk, and that wait is the whole difference
  // between the two by-hand methods. The result returned stays that of the change itself.
  if (flush) RegFlushKey(handle);
  RegCloseKey(handle);
  return result;
}

// One reg.exe process, as a setup's script would start it.
LONG ThroughRegExe(const Change& change) {
  // The quotes keep a key or text with spaces in one argument. /f answers the confirmation prompt
  // that would otherwise hold up the run, and /reg:64 picks the view.
  const std::string key = "\"HKLM\\" + change.key + "\"";
  switch (change.kind) {
    case Change::kSetText:
      return RunToTheEnd("reg.exe add " + key + " /v " + change.name + " /t REG_SZ /d \"" +
                         kBenchText + "\" /f /reg:64");
    case Change::kSetNumber:
      // Here the number is decimal, 1126; reg.exe would need a 0x prefix to read it as hex.
      return RunToTheEnd("reg.exe add " + key + " /v " + change.name + " /t REG_DWORD /d " +
                         std::to_string(kNumber) + " /f /reg:64");
    case Change::kDeleteValue:
      return RunToTheEnd("reg.exe delete " + key + " /v " + change.name + " /f /reg:64");
    case Change::kDeleteKey:
      return RunToTheEnd("reg.exe delete " + key + " /f /reg:64");
  }
  return -1;
}

// A method that makes one change at a time, timed from here.
std::function<double(int)> EachChange(const std::string& method,
                                      const std::function<LONG(const Change&)>& make) {
  // Captures copies, because the returned function runs after EachChange's arguments are gone. The
  // workload is built before the clock starts, so building strings isn't charged to the method.
  return [method, make](int changes) {
    const std::vector<Change> workload = Workload(changes);
    const double start = NowNs();
    for (const Change& change : workload) {
      const LONG result = make(change);
      // One failed change ends the program: a batch cut short would give a time that can't be
      // compared.
      if (result != 0) {
        std::printf("benchmark failed: %s, %s of %s\\%s gave %ld\n", method.c_str(),
                    change.kind == Change::kDeleteKey ? "deleting" : "changing", change.key.c_str(),
                    change.name.c_str(), result);
        std::exit(1);
      }
    }
    return NowNs() - start;
  };
}

// An installer that makes a batch's changes itself, as its environment
// says (changes.nsh), and writes how many performance-counter ticks they
// took into a file; started silently with ARGUMENTS.
std::function<double(int)> ThroughInstaller(const std::string& method, const std::string& folder,
                                            const char* installer, const char* arguments) {
  const std::string program = folder + installer;
  const std::string times = program + ".ticks";
  if (GetFileAttributesA(program.c_str()) == INVALID_FILE_ATTRIBUTES) {
    std::printf("benchmark failed: there is no %s\n", program.c_str());
    std::exit(1);
  }
  SetEnvironmentVariableA("QUORVANE_BENCH_KEY", kKeyPrefix.c_str());
  SetEnvironmentVariableA("QUORVANE_BENCH_TEXT", kBenchText);
  SetEnvironmentVariableA("QUORVANE_BENCH_NUMBER", std::to_string(kNumber).c_str());
  return [method, program, times, arguments](int changes) {
    SetEnvironmentVariableA("QUORVANE_BENCH_KEYS",
                            std::to_string(changes / kChangesPerKey).c_str());
    SetEnvironmentVariableA("QUORVANE_BENCH_TIMES", times.c_str());
    DeleteFileA(times.c_str());
    const LONG exit_code = RunToTheEnd("\"" + program + "\" " + arguments);
    long long ticks = 0;
    FILE* file = std::fopen(times.c_str(), "rb");
    const bool read = file != nullptr && std::fscanf(file, "%lld", &ticks) == 1;
    if (file != nullptr) std::fclose(file);
    if (exit_code != 0 || !read) {
      std::printf("benchmark failed: %s exited with %ld%s\n", method.c_str(), exit_code,
                  read ? "" : ", and wrote no time");
      std::exit(1);
    }
    return static_cast<double>(ticks) * NsPerTick();
  };
}

}  // namespace

void MeasureAlternatives(const AlternativesOptions& options) {
  if (RegistryViews() != 2) {
    std::printf(
        "the alternatives are compared in both registry views: skipped in a process "
        "that has one\n");
    return;
  }
  const int changes = options.keys * kChangesPerKey;
  const std::string installers =
      options.installers.empty() ? ProgramFolder() : options.installers + "\\";
  const char* const exports_name = "the exports, from a C host";
  const char* const include_name = "NSIS with the release's include";
  const char* const reg_exe_name = "reg.exe /reg:64, a process per change";
  const char* const own_name = "NSIS SetRegView 64, own instructions";
  const char* const by_hand_name = "Win32 by hand, no flush";
  const char* const inno_include_name = "Inno Setup with the release's include";
  const char* const inno_own_name = "Inno Setup's own functions, HKLM64";
  const char* const flushed_name = "Win32 by hand, flush before close";
  struct Method {
    const char* name;
    int changes;
    std::function<double(int)> run;
  };
  const std::vector<Method> methods = {
      {exports_name, changes, EachChange(exports_name, ThroughTheExports)},
      {by_hand_name, changes,
       EachChange(by_hand_name, [](const Change& c) { return ByHand(c, false); })},
      {flushed_name, changes,
       EachChange(flushed_name, [](const Change& c) { return ByHand(c, true); })},
      {own_name, changes,
       ThroughInstaller(own_name, installers, "quorvane_bench_own_instructions.exe", "/S")},
      {include_name, changes,
       ThroughInstaller(include_name, installers, "quorvane_bench_include.exe", "/S")},
      // Inno's own, beside the benchmark in any case.
      {inno_own_name, changes,
       ThroughInstaller(inno_own_name, ProgramFolder(), "quorvane_bench_inno_own_functions.exe",
                        kInnoSilent)},
      {inno_include_name, changes,
       ThroughInstaller(inno_include_name, ProgramFolder(), "quorvane_bench_inno_include.exe",
                        kInnoSilent)},
      {reg_exe_name, kChangesPerKey, EachChange(reg_exe_name, ThroughRegExe)},
  };
  std::vector<Measure> measures;
  for (const Method& method : methods) {
    const std::string name = method.name;
    measures.push_back({name,
                        method.changes,
                        [](int n) { PrepareKeys(n / kChangesPerKey); },
                        method.run,
                        {},
                        [name](int n) { CheckState(name, n / kChangesPerKey); }});
  }
  const auto measure_of = [&](const char* name) -> const Measure& {
    return *std::find_if(measures.begin(), measures.end(),
                         [&](const Measure& measure) { return measure.name == name; });
  };
  std::vector<std::vector<Measure*>> groups(1);
  for (Measure& measure : measures) groups[0].push_back(&measure);
  const int rounds = RunInterleaved(groups, options.rounds);
  for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) DeleteBenchKey(view);

  double fastest = Median(measures[0].ns_per_call);
  for (const Measure& measure : measures) fastest = std::min(fastest, Median(measure.ns_per_call));
  std::printf(
      "per change, each method's median of %d rounds (%d changes a round; reg.exe %d), "
      "every round's state checked in both views:\n",
      rounds, changes, kChangesPerKey);
  std::printf("  %-40s %12s %9s %9s %9s\n", "", "median", "p10", "p90", "/fastest");
  for (const Measure& measure : measures) {
    std::printf("  %-40s %9.1f us %+8.1f%% %+8.1f%% %9.2f\n", measure.name.c_str(),
                Median(measure.ns_per_call) / 1e3,
                100 * (Percentile(measure.ns_per_call, 0.1) / Median(measure.ns_per_call) - 1),
                100 * (Percentile(measure.ns_per_call, 0.9) / Median(measure.ns_per_call) - 1),
                Median(measure.ns_per_call) / fastest);
  }
  const Measure& exports = measure_of(exports_name);
  const Measure& include = measure_of(include_name);
  PrintRatio("the include / the exports from C", include, exports);
  const Measure& inno_include = measure_of(inno_include_name);
  PrintRatio("the Inno Setup include / the exports from C", inno_include, exports);

  if (options.table.empty()) return;
  FILE* table = std::fopen(options.table.c_str(), "wb");
  if (table == nullptr) Fail("opening the table", static_cast<LONG>(GetLastError()));
  std::fprintf(table, "# method\tmedian_us\tp10_us\tp90_us\tratio_to_fastest\n");
  for (const Measure& measure : measures) {
    const double median = Median(measure.ns_per_call);
    std::fprintf(table, "%s\t%.3f\t%.3f\t%.3f\t%.3f\n", measure.name.c_str(), median / 1e3,
                 Percentile(measure.ns_per_call, 0.1) / 1e3,
                 Percentile(measure.ns_per_call, 0.9) / 1e3, median / fastest);
  }
  for (const auto& [what, installer] :
       {std::pair<const char*, const Measure*>{"the include", &include},
        {"the Inno Setup include", &inno_include}}) {
    const std::vector<double> ratios = RoundRatios(*installer, exports);
    std::fprintf(table,
                 "# %s / the exports from C, median of the rounds: %.3f (p10 %.3f, "
                 "p90 %.3f), %d rounds\n",
                 what, Median(ratios), Percentile(ratios, 0.1), Percentile(ratios, 0.9), rounds);
  }
  std::fclose(table);
}

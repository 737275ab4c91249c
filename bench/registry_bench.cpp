// What each export of the shipped Quorvane.dll costs per call, against the
// calls it is prescribed, replayed by hand (the floor the library cannot go
// below), each measured side by side with its floor, interleaved round by
// round, so drift hits them alike; then what a setup's changes cost made
// each way a setup author could make them (alternatives.cpp).
//   quorvane_bench [--short] [--rounds N] [--calibrate] [--alternatives N]
//                  [--table FILE] [--installers DIR]
//     505 rounds of the exports and 31 of the alternatives by default (0
//     leaves them out); FILE gets the alternatives' figures as a table,
//     tab-separated; DIR holds the NSIS installers, if not beside the
//     benchmark.
//   quorvane_bench --kit RESULTS_DIR
//     As the test kit runs it: each export against the calls by hand, with
//     their flush, for at most about 8 seconds, and the figures also as the
//     properties of RESULTS_DIR\TEST-benchmark.xml (JUnit XML).
//     QUORVANE_KIT_BENCH_SECONDS, when set, is that limit instead: a number
//     of seconds from 0.1 to 8.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/alternatives.h"
#include "bench/bench_support.h"
#include "harness/import_table.h"
#include "harness/junit_xml.h"
#include "harness/prescribed_calls.h"
#include "harness/quorvane_module.h"

namespace {

std::string Path(const char* leaf, int index = -1) {
  std::string path = BenchPath(leaf);
  if (index >= 0) path += "\\K" + std::to_string(index);
  return path;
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

struct Options {
  int rounds = 505;
  int batch = 50;
  // Times each export against itself in the floor's place: any ratio away
  // from 1 is then the method's own error.
  bool calibrate = false;
  // The test kit's results folder, where the figures go too; then no round
  // starts after `seconds`, and loading and the alternatives are left out.
  std::string results;
  double seconds = 0;
  AlternativesOptions alternatives = {31, 50, "", ""};
};

constexpr double kKitSeconds = 8;

// The kit's limit, from QUORVANE_KIT_BENCH_SECONDS where a quicker run asks
// for less; false where that is not a number of seconds the kit takes.
bool ReadKitSeconds(double& seconds) {
  const char* given = std::getenv("QUORVANE_KIT_BENCH_SECONDS");
  if (given == nullptr) {
    seconds = kKitSeconds;
    return true;
  }
  char* end = nullptr;
  seconds = std::strtod(given, &end);
  if (end != given && *end == '\0' && seconds >= 0.1 && seconds <= kKitSeconds) return true;
  std::printf("QUORVANE_KIT_BENCH_SECONDS is \"%s\", not a number of seconds from 0.1 to %g\n",
              given, kKitSeconds);
  return false;
}

bool ReadArguments(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--short") == 0) {
      options.rounds = 2;
      options.batch = 10;
      options.alternatives.rounds = 2;
      options.alternatives.keys = 2;
    } else if (std::strcmp(argv[i], "--alternatives") == 0 && i + 1 < argc) {
      options.alternatives.rounds = std::max(0, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--installers") == 0 && i + 1 < argc) {
      options.alternatives.installers = argv[++i];
    } else if (std::strcmp(argv[i], "--table") == 0 && i + 1 < argc) {
      options.alternatives.table = argv[++i];
    } else if (std::strcmp(argv[i], "--calibrate") == 0) {
      options.calibrate = true;
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      options.rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--kit") == 0 && i + 1 < argc) {
      options.results = argv[++i];
      options.rounds = 1000;
      options.batch = 10;
    } else {
      return false;
    }
  }
  return true;
}

// Loading and unloading Quorvane.dll against the empty DLL, before the
// benchmark holds Quorvane.dll itself.
void MeasureLoading(const Options& options) {
  const HMODULE quorvane = LoadLibraryA("Quorvane.dll");
  const HMODULE empty = LoadLibraryA("QuorvaneEmpty.dll");
  if (quorvane == nullptr || empty == nullptr)
    Fail("LoadLibraryA", static_cast<LONG>(GetLastError()));
  std::printf(
      "Quorvane.dll: %lu bytes, %u imported functions; QuorvaneEmpty.dll: %lu bytes, "
      "%u imported functions\n",
      FileSize(quorvane), unsigned(ImportCount(quorvane)), FileSize(empty),
      unsigned(ImportCount(empty)));
  FreeLibrary(quorvane);
  FreeLibrary(empty);

  Measure loaded{"LoadLibraryA+FreeLibrary Quorvane", options.batch, nullptr,
                 Timed([](int n) { LoadAndUnload("Quorvane.dll", n); })};
  Measure empty_loaded{"LoadLibraryA+FreeLibrary empty DLL", options.batch, nullptr,
                       Timed([](int n) { LoadAndUnload("QuorvaneEmpty.dll", n); })};
  std::vector<std::vector<Measure*>> groups = {{&loaded, &empty_loaded}};
  RunInterleaved(groups, options.rounds);
  std::printf("load and unload, per cycle:\n");
  Print(loaded);
  Print(empty_loaded);
  PrintRatio("ratio Quorvane/empty DLL", loaded, empty_loaded);
}

// One export against its floor: the calls the export is prescribed, replayed
// by hand. Each makes the i-th call of a batch on what `prepare` made for
// it, arguments and prescriptions alike, so that neither pays in the timing
// for building them.
struct Row {
  const char* name;
  const char* floor;
  std::function<void(int calls)> prepare;
  std::function<LONG(int i)> call_export;
  std::function<LONG(int i)> call_floor;
};

std::function<double(int)> Batch(const char* what, const std::function<LONG(int)>& call) {
  return Timed([what, call](int n) {
    for (int i = 0; i < n; ++i) Expect(what, call(i));
  });
}

void MeasureExports(const Options& options) {
  const ExportPointers& q = Quorvane().exports;
  const std::string set_key = Path("Set");
  const std::string values_key = Path("Values");
  const expected::Prescription set_floor = expected::SetText(set_key.c_str(), "V", kBenchText);
  // The batch's key paths or value names, and the floor's prescriptions.
  std::vector<std::string> arguments;
  std::vector<expected::Prescription> floors;
  const auto prepare = [&](int n, const std::function<expected::Prescription(const char*)>& floor,
                           const std::function<std::string(int)>& argument) {
    arguments.clear();
    floors.clear();
    for (int i = 0; i < n; ++i) arguments.push_back(argument(i));
    for (const std::string& made : arguments) floors.push_back(floor(made.c_str()));
  };
  const auto replay = [&](int i) { return expected::Replay(floors[i], HKEY_LOCAL_MACHINE); };
  const std::vector<Row> rows = {
      {"RegDBSetKeyValue_64 (text)", "create, set, flush, close", nullptr,
       [&](int) {
         return q.set_key_value(HKEY_LOCAL_MACHINE, set_key.c_str(), "V", 1, kBenchText);
       },
       [&](int) { return expected::Replay(set_floor, HKEY_LOCAL_MACHINE); }},
      {"RegDeleteValue_64", "open, delete, flush, close",
       [&](int n) {
         prepare(
             n, [&](const char* name) { return expected::DeleteValueOf(values_key.c_str(), name); },
             [](int i) { return "V" + std::to_string(i); });
         MakeValues(values_key, arguments);
       },
       [&](int i) {
         return q.delete_value(HKEY_LOCAL_MACHINE, values_key.c_str(), arguments[i].c_str());
       },
       replay},
      {"RegDBDelKey_64", "open, look up, delete, close",
       [&](int n) {
         prepare(n, &expected::DeleteKeyAt, [](int i) { return Path("Keys", i); });
         MakeKeys(arguments);
       },
       [&](int i) { return q.delete_key(HKEY_LOCAL_MACHINE, arguments[i].c_str()); }, replay},
  };

  // Each row's export and floor side by side, then reg.exe alone.
  struct Pair {
    Measure on_export;
    Measure on_floor;
  };
  std::vector<Pair> pairs;
  for (const Row& row : rows) {
    const auto& floor = options.calibrate ? row.call_export : row.call_floor;
    pairs.push_back({{row.name, options.batch, row.prepare, Batch(row.name, row.call_export)},
                     {std::string("floor: ") + row.floor, options.batch, row.prepare,
                      Batch(row.floor, floor)}});
  }
  const bool kit = !options.results.empty();
  std::vector<std::vector<Measure*>> groups;
  groups.reserve(pairs.size());
  for (Pair& pair : pairs) groups.push_back({&pair.on_export, &pair.on_floor});

  DeleteBenchKey(KEY_WOW64_64KEY);
  const double started = NowNs();
  const int rounds = RunInterleaved(groups, options.rounds,
                                    options.seconds > 0 ? started + options.seconds * 1e9 : 0);
  const double seconds = (NowNs() - started) / 1e9;
  DeleteBenchKey(KEY_WOW64_64KEY);

  std::printf("per call, median of %d interleaved rounds (%d calls a round):\n", rounds,
              options.batch);
  for (const Pair& pair : pairs) {
    Print(pair.on_export);
    Print(pair.on_floor);
  }
  std::printf("export/%s, median of the rounds' ratios:\n",
              options.calibrate ? "the same export (calibration)" : "floor");
  for (const Pair& pair : pairs) {
    PrintRatio(pair.on_export.name + " / floor", pair.on_export, pair.on_floor);
  }
  if (!kit) return;

  // The same figures for a JUnit reader: one test case that always passes,
  // for a benchmark never fails a run, and the figures as its suite's
  // properties.
  std::string properties;
  const auto property = [&](const std::string& name, const std::string& value) {
    properties += "      <property name=\"" + name + "\" value=\"" + value + "\"/>\n";
  };
  const auto figure = [](double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return std::string(text);
  };
  property("rounds", std::to_string(rounds));
  for (const Pair& pair : pairs) {
    property(pair.on_export.name + ": microseconds per call",
             figure(Median(pair.on_export.ns_per_call) / 1e3));
    property(pair.on_export.name + ": by hand, with the flush, microseconds per call",
             figure(Median(pair.on_floor.ns_per_call) / 1e3));
    property(pair.on_export.name + ": ratio to by hand",
             figure(Median(RoundRatios(pair.on_export, pair.on_floor))));
  }
  const std::string xml = OneCaseJunitXml("benchmark", "ExportsAgainstTheCallsByHand", "benchmark",
                                          seconds, properties, "");
  const std::string path = options.results + "\\TEST-benchmark.xml";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(xml.data(), 1, xml.size(), file) != xml.size()) {
    Fail("writing the results", static_cast<LONG>(GetLastError()));
  }
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ReadArguments(argc, argv, options)) {
    std::printf(
        "usage: quorvane_bench [--short] [--rounds N] [--calibrate] [--alternatives N] [--table "
        "FILE] [--installers DIR] | --kit RESULTS_DIR\n");
    return 2;
  }
  const bool kit = !options.results.empty();
  if (kit && !ReadKitSeconds(options.seconds)) return 2;
  if (!kit) MeasureLoading(options);
  MeasureExports(options);
  if (!kit && options.alternatives.rounds > 0) MeasureAlternatives(options.alternatives);
  return 0;
}

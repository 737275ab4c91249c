#pragma once
// What the registry benchmark's parts share: where they write, how they
// give up, how they start a program, and how they print a measure.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/interleave.h"

constexpr REGSAM kBenchAccess = KEY_ALL_ACCESS | KEY_WOW64_64KEY;
// Everything the benchmark writes is below HKEY_LOCAL_MACHINE\Software\ in
// this key.
constexpr char kBenchLeaf[] = "QuorvaneBench";

// The text the benchmark writes wherever it writes one.
constexpr char kBenchText[] = "C:\\Program Files\\Vendor\\Application";

// The path of `below` in the benchmark's key, from HKEY_LOCAL_MACHINE.
inline std::string BenchPath(const std::string& below) {
  return std::string("Software\\") + kBenchLeaf + "\\" + below;
}

[[noreturn]] inline void Fail(const char* what, LONG code) {
  std::printf("benchmark failed: %s gave %ld\n", what, code);
  std::exit(1);
}

inline void Expect(const char* what, LONG result) {
  if (result != 0) Fail(what, result);
}

// What a batch deletes, made in the 64-bit view: the values NAMES of KEY,
// or the keys PATHS.
inline void MakeValues(const std::string& key, const std::vector<std::string>& names) {
  HKEY handle = nullptr;
  Expect("preparing values", RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0,
                                             kBenchAccess, nullptr, &handle, nullptr));
  for (const std::string& name : names) {
    Expect("preparing values",
           RegSetValueExA(handle, name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(kBenchText), sizeof kBenchText));
  }
  RegCloseKey(handle);
}

inline void MakeKeys(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    HKEY handle = nullptr;
    Expect("preparing keys", RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                             kBenchAccess, nullptr, &handle, nullptr));
    RegCloseKey(handle);
  }
}

// Deletes the benchmark's key with all below it in the view of `view`
// (KEY_WOW64_64KEY or KEY_WOW64_32KEY).
inline void DeleteBenchKey(REGSAM view) {
  HKEY software = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_ALL_ACCESS | view, &software) != 0) {
    return;
  }
  RegDeleteTreeA(software, kBenchLeaf);
  RegDeleteKeyExA(software, kBenchLeaf, view, 0);
  RegCloseKey(software);
}

inline void Print(const Measure& measure) {
  const double median = Median(measure.ns_per_call);
  std::printf("  %-36s %12.0f ns   p10 %+5.1f%%  p90 %+5.1f%%\n", measure.name.c_str(), median,
              100 * (Percentile(measure.ns_per_call, 0.1) / median - 1),
              100 * (Percentile(measure.ns_per_call, 0.9) / median - 1));
}

inline void PrintRatio(const std::string& what, const Measure& a, const Measure& b) {
  const std::vector<double> ratios = RoundRatios(a, b);
  std::printf("  %-36s %.3f   p10 %.3f  p90 %.3f\n", what.c_str(), Median(ratios),
              Percentile(ratios, 0.1), Percentile(ratios, 0.9));
}

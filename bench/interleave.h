#pragma once
// Timing several things side by side, round after round, so that drift in
// the machine's speed hits them alike, and reading the rounds back.

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

// One thing measured: `prepare` makes what a batch of `calls` will use,
// untimed; `run` makes the calls and gives the nanoseconds they took (a
// program started for them may time them itself); `check`, untimed, looks
// at what they did.
struct Measure {
  std::string name;
  int calls;
  std::function<void(int calls)> prepare;
  std::function<double(int calls)> run;
  std::vector<double> ns_per_call = {};
  std::function<void(int calls)> check = nullptr;
};

// Nanoseconds in a tick of the performance counter, which every process of
// the system counts alike.
inline double NsPerTick() {
  static const double ns_per_tick = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1e9 / static_cast<double>(frequency.QuadPart);
  }();
  return ns_per_tick;
}

inline double NowNs() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * NsPerTick();
}

// A run timed from here.
inline std::function<double(int)> Timed(const std::function<void(int calls)>& calls) {
  return [calls](int n) {
    const double start = NowNs();
    calls(n);
    return NowNs() - start;
  };
}

inline double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(std::lround(fraction * (values.size() - 1)));
  return values[at];
}
inline double Median(const std::vector<double>& values) { return Percentile(values, 0.5); }

// Each round runs every group, in an order that turns by one group from
// round to round; the members of a group run side by side, so that a pair
// compared in a round met the same conditions. Their order flips after each
// full turn, so each member meets each neighbour, in each position, equally
// often (flipping every round would not: the group after a slow one would
// then have one member first more often than the other). With a deadline
// (NowNs()), no round starts after it. Gives how many rounds ran.
inline int RunInterleaved(std::vector<std::vector<Measure*>>& groups, int rounds,
                          double deadline_ns = 0) {
  int round = 0;
  for (; round < rounds && (deadline_ns == 0 || NowNs() < deadline_ns); ++round) {
    const bool flipped = (round / groups.size()) % 2 == 1;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const std::vector<Measure*>& group = groups[(g + round) % groups.size()];
      for (std::size_t k = 0; k < group.size(); ++k) {
        Measure& measure = *group[flipped ? group.size() - 1 - k : k];
        if (measure.prepare) measure.prepare(measure.calls);
        measure.ns_per_call.push_back(measure.run(measure.calls) / measure.calls);
        if (measure.check) measure.check(measure.calls);
      }
    }
  }
  return round;
}

// a/b in each round, from that round's side-by-side batches.
inline std::vector<double> RoundRatios(const Measure& a, const Measure& b) {
  std::vector<double> ratios;
  ratios.reserve(a.ns_per_call.size());
  for (std::size_t round = 0; round < a.ns_per_call.size(); ++round) {
    ratios.push_back(a.ns_per_call[round] / b.ns_per_call[round]);
  }
  return ratios;
}

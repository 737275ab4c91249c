#pragma once
// The checks both tiers run, over their Tier: each export against its table
// of expected calls, failing every call in turn, and the rows whose state
// afterwards the fake and Windows must agree on. The tests themselves are
// defined with these, once, for whichever tier the program makes.

#include <memory>
#include <ostream>
#include <vector>

#include "tests/support/expected_calls.h"
#include "tests/support/tier.h"

// Each tier's test program defines it.
std::unique_ptr<Tier> MakeTier();

// The clean call, then once for every call it made with that call failing:
// each time the calls are the table's, the result the table's, the change
// there exactly when the result is 0, and the handle and access rules kept.
void SweepScenario(Tier& tier, const expected::Scenario& scenario);

// A row that arranges, calls and checks the registry, through any tier.
struct StateCase {
  const char* name;
  void (*run)(Tier& tier);
};
const std::vector<StateCase>& StateCases();
inline void PrintTo(const StateCase& state_case, std::ostream* out) { *out << state_case.name; }

// Runs one row; no call of it may leave a handle behind or break a rule.
void RunStateCase(Tier& tier, const StateCase& state_case);

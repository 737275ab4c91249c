#pragma once
// The engine that runs the contract (tests/contract) over a Tier: each
// scenario against its expected calls, failing every call in turn,
// and the state cases, whose state afterwards the fake and Windows must agree on.
// The contract's files instantiate the two test suites below with their
// own cases.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/expected_calls.h"
#include "tests/support/tier.h"

// Each tier's test program defines it.
std::unique_ptr<Tier> MakeTier();

// A state case: it arranges, calls and checks the registry, through any tier.
struct StateCase {
  const char* name;
  void (*run)(Tier& tier);
};
inline void PrintTo(const StateCase& state_case, std::ostream* out) { *out << state_case.name; }

// The clean call, then once for every call it made with that call failing:
// each time the calls are the table's, the result the table's, the change
// there exactly when the result is 0, and the rules kept.
class ExpectedCallsTest : public ::testing::TestWithParam<expected::Scenario> {};
// One state case, on a registry cleared before and after it.
class StateTest : public ::testing::TestWithParam<StateCase> {};

// Test names for the instantiations: the case's own name.
struct CaseName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};

// What the state cases are written with.
namespace cases {

// Each export, called on `sub` below the test's key, recorded, and held to
// the rules; a failure in here names the call it came from.
LONG Set(Tier& tier, const std::string& sub, const char* name, LONG type, const char* value);
LONG DeleteValue(Tier& tier, const std::string& sub, const char* name);
LONG DeleteKey(Tier& tier, const std::string& sub);

// What the 32-bit view shows after a call: what it held before, untouched.
// On 32-bit Windows, whose one view both flags reach, there is nothing to
// show, and the check is left out.
void ExpectThirtyTwoBitKey(const Tier& tier, const std::string& sub, bool held_before);
void ExpectThirtyTwoBitValue(const Tier& tier, const std::string& sub, const char* name,
                             const std::optional<RegistryValue>& held_before);

// The same key App\Leaf and values App:Gone and App:Kept in both views, so a
// change in the wrong one shows.
void ArrangeBothViews(Tier& tier);

// Whether the case has failed already. A case that goes over many items stops
// there: one fault gives one message, on the item it first showed on.
inline bool Failed() { return ::testing::Test::HasFailure(); }

// An export called with a key path and, where it takes one, a value name.
using PathAndNameCall = std::function<LONG(HKEY root, const char* key, const char* name)>;
enum class TakesAName { kNo, kYes };

// Over App of ArrangeBothViews: key paths and value names too long for the
// ANSI calls to carry whole, among them ones whose 16-bit count would name
// App\Leaf, App:Gone or App:Kept, each refused with 87 before any call and
// nothing changed in either view; then a path and a name of the longest
// length passed on, which reach the system.
void ExpectTextsTooLongRefused(Tier& tier, TakesAName takes_a_name, const PathAndNameCall& call);

}  // namespace cases

// The first rule the last recorded call broke, in words, or an empty
// string: the handle, access and close rules, and what the tier saw left
// behind. `failed` is the index of the call the test made fail.
std::string RuleBroken(const Tier& tier, std::optional<std::size_t> failed = std::nullopt);

#pragma once
// The rules every export call must keep, checked over the calls recorded
// for that one call. Each function returns the first rule broken, in words,
// or an empty string.

#include <optional>
#include <string>

#include "harness/call_log.h"

namespace recorded {

// Every obtained handle saw one flush, then one close, and nothing after;
// nothing was flushed or closed that the call did not obtain; every module
// reference was given back once.
std::string HandleRuleBroken(const std::vector<Call>& calls);

// Every open and create asked for full access in the 64-bit view, the key
// delete for the 64-bit view, and nothing was called after a failed open or
// create.
std::string AccessRuleBroken(const std::vector<Call>& calls);

// The system accepted every close but the one the test made fail, if any:
// what was closed was a handle it had given out.
std::string CloseRuleBroken(const std::vector<Call>& calls, std::optional<std::size_t> failed);

// The first of the three rules above that the calls broke. `failed` is the
// index of the call the test made fail, if any.
std::string RuleBroken(const std::vector<Call>& calls, std::optional<std::size_t> failed);

}  // namespace recorded

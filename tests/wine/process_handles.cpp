#include "tests/wine/process_handles.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Handle values are multiples of four, and a new handle takes a free value
// among those in use (Wine the lowest, Windows one freed last), so a test
// process's handles all sit far below this, with no long gap between them.
constexpr ULONG_PTR kProbeLimit = 0x10000;
// After this many free values in a row, no handle follows.
constexpr int kGapAfterTheLast = 256;

}  // namespace

// Where the system counts the handles, its count is taken. Where it does
// not (Wine 8.0 answers with a count of 0, which no process has), handle
// values are probed with GetHandleInformation, which asks about this
// process's own table only; walking the system-wide table instead has
// crashed Wine 8.0's wineserver. Each probe is a round trip to Wine's
// server, so the probing stops at the gap that follows the last handle.
std::size_t ProcessHandleCount() {
  DWORD counted = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &counted) && counted != 0) return counted;
  std::size_t count = 0;
  ULONG_PTR highest = 0;
  int free_in_a_row = 0;
  for (ULONG_PTR value = 4; value < kProbeLimit && free_in_a_row < kGapAfterTheLast; value += 4) {
    DWORD flags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
      ++count;
      highest = value;
      free_in_a_row = 0;
    } else {
      ++free_in_a_row;
    }
  }
  if (highest >= kProbeLimit / 2) {
    std::fprintf(stderr, "handle %#lx is too near the probe limit to trust the count\n",
                 static_cast<unsigned long>(highest));
    std::abort();
  }
  return count;
}

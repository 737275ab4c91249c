#include "tests/wine/process_handles.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Handle values are multiples of four, and the lowest free one is handed
// out first, so a test process's handles all sit far below this.
constexpr ULONG_PTR kProbeLimit = 0x10000;

}  // namespace

// Every handle value is probed with GetHandleInformation, which asks about
// this process's own table only; walking the system-wide table instead has
// crashed Wine 8.0's wineserver.
std::size_t ProcessHandleCount() {
  std::size_t count = 0;
  ULONG_PTR highest = 0;
  for (ULONG_PTR value = 4; value < kProbeLimit; value += 4) {
    DWORD flags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
      ++count;
      highest = value;
    }
  }
  if (highest >= kProbeLimit / 2) {
    std::fprintf(stderr, "handle %#lx is too near the probe limit to trust the count\n",
                 static_cast<unsigned long>(highest));
    std::abort();
  }
  return count;
}

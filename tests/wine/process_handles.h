#pragma once

#include <cstddef>

// How many handles this process holds. (GetProcessHandleCount cannot be
// trusted for this: Wine's always gives 0.)
std::size_t ProcessHandleCount();

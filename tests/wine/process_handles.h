#pragma once

#include <cstddef>

// How many handles this process holds: the system's count where it gives
// one, or else the handle values in use, probed.
std::size_t ProcessHandleCount();

#pragma once

#include "platform/registry.h"

// The ANSI registry calls count a key path's or a value name's bytes in 16
// bits, and their count of a text of 65,535 bytes or more is no longer the
// text's: Windows cuts it short, Wine's count wraps, and the call then names
// another key or value than the caller's, or the root key itself. No
// registry path or name comes near that (a name holds at most 16,383
// characters), so the exports refuse such a text before any call.
constexpr DWORD kLongestAnsiText = 65534;

// Whether the ANSI calls carry `text` whole. A null text names no key or
// value of its own and is passed on as it is.
bool FitsTheAnsiCalls(LPCSTR text);

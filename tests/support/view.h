#pragma once

#include "platform/registry.h"

// The two registry views a 32-bit process on 64-bit Windows sees.
enum class View { k64, k32 };

// The flag that reaches `view`.
inline REGSAM ViewFlag(View view) { return view == View::k64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY; }

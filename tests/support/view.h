#pragma once

// The two registry views a 32-bit process on 64-bit Windows sees.
enum class View { k64, k32 };

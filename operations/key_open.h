#pragma once

#include "operations/flushed_key.h"

// Every open and create: full access, always through the 64-bit view.
constexpr REGSAM KEY_ACCESS_64 = KEY_ALL_ACCESS | KEY_WOW64_64KEY;
static_assert(KEY_ACCESS_64 == 0x000F013F, "full access in the 64-bit view");

// Opens an existing key below hKeyRoot in the 64-bit view; never creates one.
// On 0 the key is put into `key`; otherwise the system's code is returned
// and `key` is left empty.
LONG RegOpenKey_64(HKEY hKeyRoot, LPCSTR szKey, FlushedKey& key);

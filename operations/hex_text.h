#pragma once

#include "platform/registry.h"

// Reads a number from text as hexadecimal, the way strtoul with base 16
// would, except that it saturates at 0xFFFFFFFF before applying a minus sign
// and never fails: text with no digits gives 0.
DWORD HexTextToDword(LPCSTR text);

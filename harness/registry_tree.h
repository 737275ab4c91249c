#pragma once
// Deleting a key with everything below it, through a chosen view: how the
// tests clear their own keys, and how the test kit removes the keys its
// tests were given.

#include <windows.h>

#include <string>

// view: KEY_WOW64_64KEY, KEY_WOW64_32KEY, or 0 for the process's own. A
// key that is not there is left so.
void DeleteTree(HKEY root, const std::string& path, REGSAM view);

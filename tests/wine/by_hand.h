#pragma once
// The calls the exports are prescribed to make, made by hand: the same
// functions in the same order, with the same arguments and the same use of
// their results. What the system answers at the limits is compared with
// these (limits_test.cpp).

#include <windows.h>

LONG SetByHand(HKEY root, const char* key, const char* name, const char* text);
LONG DeleteValueByHand(HKEY root, const char* key, const char* name);
LONG DeleteKeyByHand(HKEY root, const char* key);

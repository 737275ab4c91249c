// A Quorvane.dll that the limits comparison must report: it makes the calls
// by hand, and its set then opens the key once more and never closes it.
// The suite runs the limits test against it (tests/wine/CMakeLists.txt).

#include "tests/wine/by_hand.h"

extern "C" LONG __cdecl RegDBSetKeyValue_64(HKEY root, LPCSTR key, LPCSTR name, LONG, LPCSTR text) {
  const LONG result = SetByHand(root, key, name, text);
  HKEY leaked = nullptr;
  RegOpenKeyExA(root, key, 0, KEY_READ | KEY_WOW64_64KEY, &leaked);
  return result;
}

extern "C" LONG __cdecl RegDeleteValue_64(HKEY root, LPCSTR key, LPCSTR name) {
  return DeleteValueByHand(root, key, name);
}

extern "C" LONG __cdecl RegDBDelKey_64(HKEY root, LPCSTR key) { return DeleteKeyByHand(root, key); }

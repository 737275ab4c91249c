// A DLL with nothing in it, built the way Quorvane.dll is: what loading and
// unloading Quorvane.dll costs is measured against loading this.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

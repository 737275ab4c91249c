#include <windows.h>

// The module's own entry point: no runtime is linked, so nothing else runs
// at load or unload, and there is nothing of ours to set up or tear down.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

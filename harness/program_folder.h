#pragma once
// The folder of the running program, where the programs shipped beside it
// are.

#include <windows.h>

#include <string>

// With its trailing backslash.
inline std::string ProgramFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string program(path, length);
  return program.substr(0, program.rfind('\\') + 1);
}

#pragma once
// This process and the programs it starts: how many registry views it has,
// and running another program to its end.

#include <windows.h>

#include <string>

// 2 under WoW64, where a 64-bit view stands apart from the 32-bit view of
// 32-bit programs; 1 on 32-bit Windows, whose one view both view flags
// reach. Taken from the system, never from a setting or a name.
int RegistryViews();

// Runs `command_line` with its input from NUL and its output and errors into
// `output` (an inheritable handle), or thrown away when that is null; waits
// for it to end and gives its exit code, or -1 when it could not be started.
long RunToTheEnd(const std::string& command_line, HANDLE output = nullptr);

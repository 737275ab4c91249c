#pragma once
// What the kit says of the system it runs on and of the DLL it tests.

#include <string>

// Prints the report: Windows, its version, the architectures, the registry
// views, the ANSI code page, elevation, Wine, and the DLL. 0 when the
// process is elevated, 3 when it is not.
int Report();

// Prints the DLL's part of the report and writes it, as properties, to
// RESULTS_DIR\TEST-quorvane_dll.xml: one case, failed when the DLL cannot
// be read or its PE checksum is wrong. 0 unless it failed.
int ReportDll(const std::string& results);

#pragma once
// What the kit can tell of the Quorvane.dll beside it, so that a report
// names the very file it tested: its version, its SHA-256, whether that is
// the hash the kit's SHA256SUMS lists for it, and whether its PE checksum
// still matches its bytes (one changed byte breaks it).

#include <string>

struct ShippedDll {
  bool read = false;            // false: there is no Quorvane.dll to read
  std::string file_version;     // "1.0.0.1126", or empty without a version resource
  std::string sha256;           // lower-case hexadecimal
  bool listed = false;          // SHA256SUMS beside it lists this hash for Quorvane.dll
  bool checksum_valid = false;  // the PE checksum in its header is that of its bytes
};

// The Quorvane.dll in FOLDER (with its trailing backslash), and the
// SHA256SUMS there.
ShippedDll ReadShippedDll(const std::string& folder);

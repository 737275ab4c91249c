/*
 * Reads Quorvane.dll whole and derives from its bytes a SHA-256 and a verdict on its PE checksum,
 * and from its version resource a version number. The hash is then looked for in the SHA256SUMS of
 * the same folder. A step that fails leaves an empty string or false in the result, and the other
 * steps still run, except that an unreadable DLL ends the work at once.
 */
#include "tests/kit/shipped_dll.h"

#include <windows.h>
// After windows.h, which it needs.
#include <wincrypt.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "tests/kit/kit_files.h"

namespace {

std::string Sha256(const std::string& bytes) {
  HCRYPTPROV provider = 0;
  // PROV_RSA_AES is a provider type that offers SHA-256, and CRYPT_VERIFYCONTEXT asks for no
  // stored key container, which hashing does not need.
  if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) {
    return std::string();
  }
  std::string hex;
  HCRYPTHASH hash = 0;
  if (CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash)) {
    BYTE digest[32];
    DWORD size = sizeof digest;
    if (CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()),
                      static_cast<DWORD>(bytes.size()), 0) &&
        CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0)) {
      for (DWORD i = 0; i < size; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
      }
    }
    CryptDestroyHash(hash);
  }
  CryptReleaseContext(provider, 0);
  return hex;
}

DWORD Word32(const std::string& bytes, std::size_t at) {
  DWORD word = 0;
  // Little-endian, so the highest byte goes in first: 80 00 00 00 gives 0x80. The cast keeps bytes
  // from 0x80 up from being sign-extended. The caller must see that four bytes are there.
  for (int i = 3; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(bytes[at + i]);
  return word;
}

// Whether the header's PE checksum is the one's-complement sum of the
// image's 16-bit words, the field itself counted as 0, plus its length: as
// the loader and the signing tools compute it.
bool ChecksumValid(const std::string& bytes) {
  // The DOS header is 0x40 bytes long, and its last field, at 0x3C, holds the offset of the PE
  // signature.
  if (bytes.size() < 0x40) return false;
  const std::size_t pe = Word32(bytes, 0x3C);
  // Past the 4-byte signature and the 20-byte file header, CheckSum lies 64 bytes into the
  // optional header, in PE32 and PE32+ alike. With the signature at 0x80 the field is at 0xD8.
  const std::size_t field = pe + 4 + 20 + 64;
  if (field + 4 > bytes.size() || bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0) {
    return false;
  }
  unsigned long long sum = 0;
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    if (at == field || at == field + 2) continue;
    unsigned word = static_cast<unsigned char>(bytes[at]);
    // An odd last byte counts as the low half of a word whose high half is 0.
    if (at + 1 < bytes.size())
      word |= static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    sum += word;
    // Adds the carry back in at the low end: 0xFFFF + 2 = 0x10001 becomes 2.
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return static_cast<DWORD>(sum + bytes.size()) == Word32(bytes, field);
}

std::string FileVersion(const std::string& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return std::string();
  std::vector<char> data(size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // On success fixed points into data, so the numbers must be formatted before data goes out of
  // scope.
  if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data()) ||
      !VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) ||
      length < sizeof *fixed) {
    return std::string();
  }
  char version[64];
  std::snprintf(version, sizeof version, "%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS),
                LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                LOWORD(fixed->dwFileVersionLS));
  return version;
}

// Whether SHA256SUMS lists HASH for Quorvane.dll, as sha256sum writes it:
// the hash, a blank, a blank or '*', and the name.
bool Listed(const std::string& sums, const std::string& hash) {
  std::istringstream lines(sums);
  for (std::string line; std::getline(lines, line);) {
    // ReadFile opens in binary mode, so a list with CRLF line ends still has its '\r' here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == hash + "  Quorvane.dll" || line == hash + " *Quorvane.dll") return true;
  }
  return false;
}

}  // namespace

ShippedDll ReadShippedDll(const std::string& folder) {
  ShippedDll dll;
  const std::string path = folder + "Quorvane.dll";
  std::string bytes;
  if (!ReadFile(path, bytes)) return dll;
  dll.read = true;
  dll.file_version = FileVersion(path);
  dll.sha256 = Sha256(bytes);
  std::string sums;
  // The test for an empty hash comes first, since Listed would otherwise accept a line that has
  // only the blanks and the name.
  dll.listed =
      !dll.sha256.empty() && ReadFile(folder + "SHA256SUMS", sums) && Listed(sums, dll.sha256);
  dll.checksum_valid = ChecksumValid(bytes);
  return dll;
}

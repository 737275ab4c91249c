#pragma once
// A registry value as the tests compare it: its type and its bytes.

#include <ostream>
#include <string>
#include <vector>

#include "platform/registry.h"

struct RegistryValue {
  DWORD type = 0;
  std::vector<BYTE> data;

  bool operator==(const RegistryValue& other) const {
    return type == other.type && data == other.data;
  }
  bool operator!=(const RegistryValue& other) const { return !(*this == other); }
};

// REG_SZ: the text's bytes and its NUL.
inline RegistryValue TextValue(const std::string& text) {
  RegistryValue value{REG_SZ, std::vector<BYTE>(text.begin(), text.end())};
  value.data.push_back(0);
  return value;
}

// REG_DWORD: four bytes, least significant first.
inline RegistryValue NumberValue(DWORD number) {
  return RegistryValue{REG_DWORD,
                       {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8),
                        static_cast<BYTE>(number >> 16), static_cast<BYTE>(number >> 24)}};
}

inline void PrintTo(const RegistryValue& value, std::ostream* out) {
  *out << "type " << value.type << ", " << value.data.size() << " bytes";
  if (value.data.size() <= 64) {
    *out << ":";
    for (BYTE byte : value.data) *out << ' ' << static_cast<int>(byte);
  }
}

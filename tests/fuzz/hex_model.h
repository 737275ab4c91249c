#pragma once
// A second reading of hexadecimal text, written apart from HexTextToDword
// and in another way: a wide accumulator that stops growing once it has
// passed 32 bits, clamped, and only then the sign.

#include <cstdint>
#include <cstring>

inline std::uint32_t HexModel(const char* text) {
  const auto in = [](const char* set, char c) { return c != '\0' && std::strchr(set, c); };
  const char* p = text;
  while (in(" \t\n\v\f\r", *p)) ++p;
  const bool minus = *p == '-';
  if (in("+-", *p)) ++p;
  if (p[0] == '0' && in("xX", p[1])) p += 2;

  const char* const digits = "0123456789abcdef0123456789ABCDEF";
  std::uint64_t wide = 0;
  for (; in(digits, *p); ++p) {
    const std::uint64_t digit = (std::strchr(digits, *p) - digits) % 16;
    if (wide <= 0xFFFFFFFFull) wide = wide * 16 + digit;
  }
  const std::uint32_t clamped = wide > 0xFFFFFFFFull ? 0xFFFFFFFFu : std::uint32_t(wide);
  return minus ? std::uint32_t(0 - std::uint64_t(clamped)) : clamped;
}

// HexTextToDword on any bytes, checked against an independent model. Each
// input sits in a buffer of exactly its length and a NUL, so AddressSanitizer
// sees any read past the end.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "operations/hex_text.h"
#include "tests/fuzz/hex_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::unique_ptr<char[]> text(new char[size + 1]);
  std::memcpy(text.get(), data, size);
  text[size] = '\0';

  const DWORD got = HexTextToDword(text.get());
  const std::uint32_t expected = HexModel(text.get());
  if (got != expected) {
    std::fprintf(stderr, "HexTextToDword gave %08x, the model %08x\n", unsigned(got),
                 unsigned(expected));
    std::abort();
  }
  return 0;
}

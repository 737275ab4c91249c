// HexTextToDword against strtoul(text, nullptr, 16) on texts like those a
// setup script passes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "operations/hex_text.h"

namespace {

// Covers both letter cases, the 0x prefix, signs, a leading space, leading zeros and the full 32
// bits.
const char* const kTexts[] = {
    "1",        "1f", "0x1A", "ff",   "100",      "FFFFFFFF",
    "deadbeef", "0",  "-1",   " +1A", "00000400", "7fffffff",
};

void BM_HexTextToDword(benchmark::State& state) {
  for (auto _ : state) {
    // DoNotOptimize keeps each result alive, so the compiler can't drop the conversion.
    for (const char* text : kTexts) benchmark::DoNotOptimize(HexTextToDword(text));
  }
  // An iteration converts all 12 texts, so the reported rate is per text.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(kTexts)));
}
BENCHMARK(BM_HexTextToDword);

void BM_strtoul(benchmark::State& state) {
  for (auto _ : state) {
    // Same texts and loop as above, so the two rates differ by the conversion alone.
    for (const char* text : kTexts) benchmark::DoNotOptimize(std::strtoul(text, nullptr, 16));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(kTexts)));
}
BENCHMARK(BM_strtoul);

}  // namespace

BENCHMARK_MAIN();

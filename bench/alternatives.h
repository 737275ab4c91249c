#pragma once
// The same registry changes made the ways a setup author might make them
// instead of through the exports, timed side by side; see alternatives.cpp.

#include <string>

struct AlternativesOptions {
  int rounds;
  // Keys a round changes, ten changes each (reg.exe changes one).
  int keys;
  // Where the figures go as a table too, for the picture; none if empty.
  std::string table;
  // The folder of the NSIS installers; beside the benchmark if empty.
  std::string installers;
};

void MeasureAlternatives(const AlternativesOptions& options);

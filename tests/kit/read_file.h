#pragma once
// A whole file's bytes, for the kit's helper.

#include <fstream>
#include <sstream>
#include <string>

// False when the file cannot be opened.
inline bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream contents;
  contents << file.rdbuf();
  bytes = contents.str();
  return true;
}

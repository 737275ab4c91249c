#pragma once
// The files the kit's helper reads and writes: whole files, and the results
// folder's, where each program's results go to RESULTS_DIR\TEST-NAME.xml
// (where the common JUnit readers look for them) and its output to
// RESULTS_DIR\NAME.log.

#include <cstdio>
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

// False, and said so, when the file cannot be written whole.
inline bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  file.close();
  if (!file) std::fprintf(stderr, "quorvane_kit: cannot write %s\n", path.c_str());
  return static_cast<bool>(file);
}

inline std::string ResultsFile(const std::string& results, const std::string& name) {
  return results + "\\TEST-" + name + ".xml";
}
inline std::string LogFile(const std::string& results, const std::string& name) {
  return results + "\\" + name + ".log";
}
// Where run-tests.cmd keeps each program's exit code.
inline std::string ExitFile(const std::string& results, const std::string& name) {
  return results + "\\" + name + ".exit";
}

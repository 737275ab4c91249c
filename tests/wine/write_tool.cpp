// A minimal host for scripts, linked against Quorvane.dll's import library
// rather than looking the exports up: one export call per run, its result
// printed.
//   quorvane_write set KEY NAME TYPE VALUE    (below HKEY_LOCAL_MACHINE)
//   quorvane_write delete-key KEY
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "quorvane.h"

int main(int argc, char** argv) {
  LONG result;
  if (argc == 6 && std::strcmp(argv[1], "set") == 0) {
    result = RegDBSetKeyValue_64(HKEY_LOCAL_MACHINE, argv[2], argv[3], std::atol(argv[4]), argv[5]);
  } else if (argc == 3 && std::strcmp(argv[1], "delete-key") == 0) {
    result = RegDBDelKey_64(HKEY_LOCAL_MACHINE, argv[2]);
  } else {
    std::fprintf(stderr, "usage: quorvane_write set KEY NAME TYPE VALUE | delete-key KEY\n");
    return 2;
  }
  std::printf("%ld\n", result);
  return result == 0 ? 0 : 1;
}

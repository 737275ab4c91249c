// A minimal host for scripts: one export call per run, its result printed.
//   quorvane_write set KEY NAME TYPE VALUE    (below HKEY_LOCAL_MACHINE)
//   quorvane_write delete-key KEY
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/wine/quorvane_module.h"

int main(int argc, char** argv) {
  const QuorvaneExports& q = Quorvane();
  LONG result;
  if (argc == 6 && std::strcmp(argv[1], "set") == 0) {
    result = q.set_key_value(HKEY_LOCAL_MACHINE, argv[2], argv[3], std::atol(argv[4]), argv[5]);
  } else if (argc == 3 && std::strcmp(argv[1], "delete-key") == 0) {
    result = q.delete_key(HKEY_LOCAL_MACHINE, argv[2]);
  } else {
    std::fprintf(stderr, "usage: quorvane_write set KEY NAME TYPE VALUE | delete-key KEY\n");
    return 2;
  }
  std::printf("%ld\n", result);
  return result == 0 ? 0 : 1;
}

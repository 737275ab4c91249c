#include "tests/kit/kit_keys.h"

#include <windows.h>

#include <cstddef>

#include "harness/registry_tree.h"
#include "tests/support/test_key.h"

namespace {

// The keys the kit's tests are given, in each root and view, by their bit
// in the masks of keys-absent and remove-keys. On 32-bit Windows both
// views of a root are the one key.
struct KitKey {
  HKEY root;
  REGSAM view;
};
const KitKey kKitKeys[] = {{HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY},
                           {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY},
                           {HKEY_CURRENT_USER, KEY_WOW64_64KEY},
                           {HKEY_CURRENT_USER, KEY_WOW64_32KEY}};

}  // namespace

int KeysAbsent() {
  int absent = 0;
  for (std::size_t i = 0; i < sizeof kKitKeys / sizeof kKitKeys[0]; ++i) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(kKitKeys[i].root, kTestsKeyPath, 0, KEY_READ | kKitKeys[i].view, &key) ==
        ERROR_SUCCESS) {
      RegCloseKey(key);
    } else {
      absent |= 1 << i;
    }
  }
  return absent;
}

int RemoveKeys(int mask) {
  for (std::size_t i = 0; i < sizeof kKitKeys / sizeof kKitKeys[0]; ++i) {
    if (mask & (1 << i)) DeleteTree(kKitKeys[i].root, kTestsKeyPath, kKitKeys[i].view);
  }
  return 0;
}

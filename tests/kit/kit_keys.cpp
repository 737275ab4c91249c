#include "tests/kit/kit_keys.h"

#include <windows.h>

#include <cstddef>
#include <cstdio>

#include "harness/registry_tree.h"
#include "tests/support/test_key.h"

namespace {

// The keys the kit's tests are given, in each root and view, by their bit
// in the masks of keys-absent and remove-keys: the one below Software where
// a root has it, and the one directly below each root the limits test
// writes to. Where a root is not split into views, both of its entries are
// the one key.
struct KitKey {
  HKEY root;
  const char* path;
  REGSAM view;
};
const KitKey kKitKeys[] = {
    {HKEY_LOCAL_MACHINE, kTestsKeyPath, KEY_WOW64_64KEY},
    {HKEY_LOCAL_MACHINE, kTestsKeyPath, KEY_WOW64_32KEY},
    {HKEY_CURRENT_USER, kTestsKeyPath, KEY_WOW64_64KEY},
    {HKEY_CURRENT_USER, kTestsKeyPath, KEY_WOW64_32KEY},
    {HKEY_LOCAL_MACHINE, kTestsKeyName, KEY_WOW64_64KEY},
    {HKEY_LOCAL_MACHINE, kTestsKeyName, KEY_WOW64_32KEY},
    {HKEY_CLASSES_ROOT, kTestsKeyName, KEY_WOW64_64KEY},
    {HKEY_CLASSES_ROOT, kTestsKeyName, KEY_WOW64_32KEY},
    {HKEY_USERS, kTestsKeyName, KEY_WOW64_64KEY},
    {HKEY_USERS, kTestsKeyName, KEY_WOW64_32KEY},
    {HKEY_CURRENT_CONFIG, kTestsKeyName, KEY_WOW64_64KEY},
    {HKEY_CURRENT_CONFIG, kTestsKeyName, KEY_WOW64_32KEY},
};
constexpr int kKitKeyCount = sizeof kKitKeys / sizeof kKitKeys[0];

// The value that marks a key as the kit's own: it says so to anyone who
// finds the key after a run that was cut short.
constexpr char kMarkName[] = "QuorvaneTestKit";
constexpr char kMarkText[] = "made by Quorvane's test kit, which deletes it when its run ends";

bool Marked(const KitKey& kit_key) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(kit_key.root, kit_key.path, 0, KEY_QUERY_VALUE | kit_key.view, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  const LONG result = RegQueryValueExA(key, kMarkName, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

bool Absent(const KitKey& kit_key) {
  HKEY key = nullptr;
  const LONG result = RegOpenKeyExA(kit_key.root, kit_key.path, 0, KEY_READ | kit_key.view, &key);
  if (result == ERROR_SUCCESS) RegCloseKey(key);
  return result == ERROR_FILE_NOT_FOUND;
}

// The key made, and marked before any test writes below it. A key made by
// someone else in the meantime is left unmarked.
void MakeMarked(const KitKey& kit_key) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(kit_key.root, kit_key.path, 0, nullptr, 0, KEY_SET_VALUE | kit_key.view,
                      nullptr, &key, &disposition) != ERROR_SUCCESS) {
    return;
  }
  if (disposition == REG_CREATED_NEW_KEY) {
    RegSetValueExA(key, kMarkName, 0, REG_SZ, reinterpret_cast<const BYTE*>(kMarkText),
                   sizeof kMarkText);
  }
  RegCloseKey(key);
}

// MASK as the decimal number keys-absent exits with, or -1.
int ParseMask(const char* text) {
  int mask = 0;
  if (*text == '\0') return -1;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return -1;
    mask = mask * 10 + (*text - '0');
    if (mask >= 1 << kKitKeyCount) return -1;
  }
  return mask;
}

}  // namespace

int MarkAbsentKeys() {
  int marked = 0;
  for (int i = 0; i < kKitKeyCount; ++i) {
    if (Absent(kKitKeys[i])) MakeMarked(kKitKeys[i]);
    if (Marked(kKitKeys[i])) marked |= 1 << i;
  }
  return marked;
}

int RemoveMarkedKeys(const char* text) {
  const int mask = ParseMask(text);
  if (mask < 0) {
    std::fprintf(stderr, "quorvane_kit: \"%s\" is not a mask of keys-absent, from 0 to %d\n", text,
                 (1 << kKitKeyCount) - 1);
    return 2;
  }
  for (int i = 0; i < kKitKeyCount; ++i) {
    if ((mask & (1 << i)) && Marked(kKitKeys[i])) {
      DeleteTree(kKitKeys[i].root, kKitKeys[i].path, kKitKeys[i].view);
    }
  }
  return 0;
}

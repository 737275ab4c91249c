#include "operations/key_open.h"
#include "operations/text_length.h"
#include "platform/exports.h"
#include "platform/owned_handles.h"
#include "platform/registry.h"

extern "C" LONG QUORVANE_CDECL RegDBDelKey_64(HKEY hKeyRoot, LPCSTR szKey) {
  // No path names hKeyRoot itself: an empty variable in a setup script must
  // not delete the host's own key.
  if (szKey == nullptr || szKey[0] == '\0') return ERROR_INVALID_PARAMETER;
  if (!FitsTheAnsiCalls(szKey)) return ERROR_INVALID_PARAMETER;

  // Opening first proves the key exists in the 64-bit view with full access;
  // the delete itself is addressed by root and path.
  FlushedKey key;
  if (RegOpenKey_64(hKeyRoot, szKey, key) != ERROR_SUCCESS) return QUORVANE_KEY_NOT_DELETED;

  // Looked up on every call: RegDeleteKeyExA is missing before Vista, and
  // importing it would keep the module from loading there.
  const OwnedModule advapi32(platform::LoadLibraryA("advapi32.dll"));
  if (advapi32.get() == nullptr) return QUORVANE_KEY_NOT_DELETED;
  const FARPROC found = platform::GetProcAddress(advapi32.get(), "RegDeleteKeyExA");
  if (found == nullptr) return QUORVANE_KEY_NOT_DELETED;

  // GetProcAddress hands back a generic function pointer; passing through
  // void(*)() tells the compiler the change of type is meant.
  const auto delete_key =
      reinterpret_cast<RegDeleteKeyExAFunction>(reinterpret_cast<void (*)()>(found));
  return delete_key(hKeyRoot, szKey, KEY_WOW64_64KEY, 0);
}

#include "harness/registry_tree.h"

void DeleteTree(HKEY root, const std::string& path, REGSAM view) {
  // A path of one component is a key directly below the root.
  const std::size_t split = path.rfind('\\');
  const std::string parent = split == std::string::npos ? std::string() : path.substr(0, split);
  const std::string leaf = split == std::string::npos ? path : path.substr(split + 1);
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, parent.c_str(), 0, KEY_ALL_ACCESS | view, &key) != ERROR_SUCCESS) {
    return;
  }
  RegDeleteTreeA(key, leaf.c_str());
  RegDeleteKeyExA(key, leaf.c_str(), view, 0);
  RegCloseKey(key);
}

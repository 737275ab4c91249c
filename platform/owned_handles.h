#pragma once
// Move-only owners for what a call obtains from the system. An OwnedKey
// flushes and then closes its key exactly once, when it goes out of scope;
// an OwnedModule gives its module reference back the same way. Handles that
// belong to the caller are never put into one.

#include "platform/registry.h"

class OwnedKey {
 public:
  OwnedKey() = default;
  explicit OwnedKey(HKEY key) : key_(key) {}
  OwnedKey(OwnedKey&& other) : key_(other.release()) {}
  OwnedKey& operator=(OwnedKey&& other) {
    if (this != &other) {
      reset();
      key_ = other.release();
    }
    return *this;
  }
  OwnedKey(const OwnedKey&) = delete;
  OwnedKey& operator=(const OwnedKey&) = delete;
  ~OwnedKey() { reset(); }

  HKEY get() const { return key_; }

 private:
  HKEY release() {
    HKEY key = key_;
    key_ = nullptr;
    return key;
  }
  void reset() {
    if (key_ != nullptr) {
      platform::RegFlushKey(key_);
      platform::RegCloseKey(key_);
      key_ = nullptr;
    }
  }

  HKEY key_ = nullptr;
};

class OwnedModule {
 public:
  explicit OwnedModule(HMODULE module) : module_(module) {}
  OwnedModule(const OwnedModule&) = delete;
  OwnedModule& operator=(const OwnedModule&) = delete;
  ~OwnedModule() {
    if (module_ != nullptr) platform::FreeLibrary(module_);
  }

  HMODULE get() const { return module_; }

 private:
  HMODULE module_;
};

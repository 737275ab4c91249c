#pragma once
// The owner of a module reference a call obtains from the system: an
// OwnedModule gives it back exactly once, when it goes out of scope.

#include "platform/registry.h"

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

#pragma once
// The owner of a key the library opened or created: every such key is
// flushed, then closed, exactly once, when its owner goes out of scope, on
// every path. Move-only; a key that belongs to the caller is never put into
// one.

#include "platform/registry.h"

class FlushedKey {
 public:
  FlushedKey() = default;
  explicit FlushedKey(HKEY key) : key_(key) {}
  FlushedKey(FlushedKey&& other) noexcept : key_(other.release()) {}
  FlushedKey& operator=(FlushedKey&& other) noexcept {
    if (this != &other) {
      reset();
      key_ = other.release();
    }
    return *this;
  }
  FlushedKey(const FlushedKey&) = delete;
  FlushedKey& operator=(const FlushedKey&) = delete;
  ~FlushedKey() { reset(); }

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

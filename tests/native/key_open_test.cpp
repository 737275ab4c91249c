// RegOpenKey_64 and the handle owners: who flushes and closes, and when.

#include "operations/key_open.h"

#include <utility>

#include "tests/native/fake_registry_test.h"

namespace {

using recorded::Function;

class KeyOpenTest : public FakeRegistryTest {
 protected:
  // Two keys, so that the assignment test can tell the handle released from the one kept.
  void SetUp() override {
    FakeRegistryTest::SetUp();
    registry.CreateKey(k64, hklm, "Software\\A");
    registry.CreateKey(k64, hklm, "Software\\B");
  }

  // Returns the bare handle for comparing. The owner passed in still holds it and will close it.
  HKEY Open(const char* path, FlushedKey& key) {
    EXPECT_EQ(RegOpenKey_64(hklm, path, key), ERROR_SUCCESS);
    return key.get();
  }

  // Counts by function and handle together, so calls on another key do not blur the result.
  std::size_t CallsOn(Function function, HKEY key) const {
    std::size_t count = 0;
    for (const auto& call : registry.Calls()) count += call.function == function && call.key == key;
    return count;
  }
};

TEST_F(KeyOpenTest, AMissingKeyGivesTheCodeAnEmptyOwnerAndNoNewKey) {
  const std::size_t keys = registry.KeyCount();
  {
    // The inner scope ends before the calls are counted. The single call is then the open, which
    // shows that an empty owner neither flushes nor closes.
    FlushedKey key;
    EXPECT_EQ(RegOpenKey_64(hklm, "Software\\Missing", key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.get(), nullptr);
  }
  EXPECT_EQ(registry.Calls().size(), 1u);
  EXPECT_EQ(registry.KeyCount(), keys);
}

TEST_F(KeyOpenTest, AnFlushedKeyIsFlushedThenClosedOnceAtTheEndOfItsScope) {
  // Kept outside the scope so that calls on the handle can be counted once its owner is gone.
  HKEY opened;
  {
    FlushedKey key;
    opened = Open("Software\\A", key);
    EXPECT_EQ(registry.OpenHandleCount(), 1u);
    // The open is the last call so far, as the owner has not yet flushed or closed.
    EXPECT_EQ(registry.Calls().back().access, recorded::kFullAccess64);
  }
  EXPECT_EQ(CallsOn(Function::RegFlushKey, opened), 1u);
  EXPECT_EQ(CallsOn(Function::RegCloseKey, opened), 1u);
  ExpectRulesKept();
}

TEST_F(KeyOpenTest, MovingHandsOwnershipOverWithoutClosing) {
  HKEY opened;
  {
    FlushedKey target;
    {
      FlushedKey source;
      opened = Open("Software\\A", source);
      target = std::move(source);
      // The moved-from owner is what is under test here.
      // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
      EXPECT_EQ(source.get(), nullptr);
    }
    // The moved-from source has been destroyed by now and must not have closed the handle.
    EXPECT_EQ(CallsOn(Function::RegCloseKey, opened), 0u);
    // Moves a second time, by construction. Both owners then end with this scope, yet the handle
    // may be closed only once.
    FlushedKey constructed(std::move(target));
    EXPECT_EQ(constructed.get(), opened);
  }
  EXPECT_EQ(CallsOn(Function::RegCloseKey, opened), 1u);
  ExpectRulesKept();
}

TEST_F(KeyOpenTest, AssigningOverAnFlushedKeyReleasesTheOldOne) {
  FlushedKey first;
  FlushedKey second;
  const HKEY a = Open("Software\\A", first);
  const HKEY b = Open("Software\\B", second);

  // The handle that `first` held must be closed here, during the assignment, and not at the end of
  // the test. The handle from `second` stays open in `first`.
  first = std::move(second);

  EXPECT_EQ(CallsOn(Function::RegCloseKey, a), 1u);
  EXPECT_EQ(CallsOn(Function::RegCloseKey, b), 0u);
  EXPECT_EQ(first.get(), b);
}

}  // namespace

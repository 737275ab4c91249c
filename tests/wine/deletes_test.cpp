// Deleting values and keys with the shipped DLL: only ever in the 64-bit view.

#include "tests/wine/quorvane_module.h"
#include "tests/wine/registry_views.h"

namespace {

// Calls delete_value and delete_key on real registry keys, then reads both WOW64 views directly to
// see what is left. SetUp plants the same small tree in each view; the 32-bit copy is the control
// that must survive while the 64-bit copy loses just what was named. The tests also pin the
// results: 0 once a value is gone, -1 for a key delete that finds no key, and a system error code
// for a refused key delete or a value delete below a missing key.
const HKEY kLocalMachine = HKEY_LOCAL_MACHINE;

class DeletesTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    // The same key and value in both views, so a delete in the wrong one shows.
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
      HKEY key = nullptr;
      // Creating App\Leaf also creates the missing App above it, so the next create only opens App
      // to give it values. Leaf itself gets none.
      ASSERT_EQ(RegCreateKeyExA(kLocalMachine, KeyPath("App\\Leaf").c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS | view, nullptr, &key, nullptr),
                0);
      RegCloseKey(key);
      ASSERT_EQ(RegCreateKeyExA(kLocalMachine, KeyPath("App").c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS | view, nullptr, &key, nullptr),
                0);
      const BYTE data[] = {'v', 0};
      ASSERT_EQ(RegSetValueExA(key, "Value", 0, REG_SZ, data, sizeof data), 0);
      ASSERT_EQ(RegSetValueExA(key, "Other", 0, REG_SZ, data, sizeof data), 0);
      RegCloseKey(key);
    }
  }
  const QuorvaneExports& q = Quorvane();
};

TEST_F(DeletesTest, AnExistingValueGoesFromTheSixtyFourBitViewOnly) {
  EXPECT_EQ(q.delete_value(kLocalMachine, KeyPath("App").c_str(), "Value"), 0);

  EXPECT_EQ(ReadValue(kLocalMachine, KeyPath("App"), "Value", KEY_WOW64_64KEY), std::nullopt);
  EXPECT_TRUE(ReadValue(kLocalMachine, KeyPath("App"), "Other", KEY_WOW64_64KEY));
  EXPECT_TRUE(ReadValue(kLocalMachine, KeyPath("App"), "Value", KEY_WOW64_32KEY));
}

TEST_F(DeletesTest, AMissingValueGivesZeroEveryTime) {
  EXPECT_EQ(q.delete_value(kLocalMachine, KeyPath("App").c_str(), "Value"), 0);
  // The value is already gone here, and the next name was never written. Both still give 0, so the
  // result does not tell whether anything was removed.
  EXPECT_EQ(q.delete_value(kLocalMachine, KeyPath("App").c_str(), "Value"), 0);
  EXPECT_EQ(q.delete_value(kLocalMachine, KeyPath("App").c_str(), "NeverThere"), 0);
}

TEST_F(DeletesTest, AValueOfAMissingKeyGivesFileNotFoundAndCreatesNothing) {
  EXPECT_EQ(q.delete_value(kLocalMachine, KeyPath("Missing").c_str(), "Value"),
            ERROR_FILE_NOT_FOUND);

  EXPECT_FALSE(KeyExists(kLocalMachine, KeyPath("Missing"), KEY_WOW64_64KEY));
}

TEST_F(DeletesTest, AnExistingKeyGoesFromTheSixtyFourBitViewOnly) {
  EXPECT_EQ(q.delete_key(kLocalMachine, KeyPath("App\\Leaf").c_str()), 0);

  EXPECT_FALSE(KeyExists(kLocalMachine, KeyPath("App\\Leaf"), KEY_WOW64_64KEY));
  EXPECT_TRUE(KeyExists(kLocalMachine, KeyPath("App"), KEY_WOW64_64KEY));
  EXPECT_TRUE(KeyExists(kLocalMachine, KeyPath("App\\Leaf"), KEY_WOW64_32KEY));
}

TEST_F(DeletesTest, AMissingKeyGivesMinusOne) {
  EXPECT_EQ(q.delete_key(kLocalMachine, KeyPath("Missing").c_str()), -1);
  EXPECT_EQ(q.delete_key(kLocalMachine, KeyPath("App\\Leaf\\Deeper").c_str()), -1);
}

TEST_F(DeletesTest, AKeyWithASubkeyStaysAndThePlatformsCodeIsReturned) {
  // App still holds Leaf, and the system deletes no key that has subkeys. Its code comes back as
  // it is, so -1 does not stand for every failure.
  EXPECT_EQ(q.delete_key(kLocalMachine, KeyPath("App").c_str()), ERROR_ACCESS_DENIED);

  EXPECT_TRUE(KeyExists(kLocalMachine, KeyPath("App\\Leaf"), KEY_WOW64_64KEY));
}

TEST_F(DeletesTest, AKeyOnlyInTheThirtyTwoBitViewIsNotTouched) {
  ASSERT_EQ(q.delete_key(kLocalMachine, KeyPath("App\\Leaf").c_str()), 0);
  // Now only the 32-bit view has the leaf.
  EXPECT_EQ(q.delete_key(kLocalMachine, KeyPath("App\\Leaf").c_str()), -1);
  // Leaf has no value in either view, and a missing value in an existing key gives 0.
  // File-not-found therefore shows that the 32-bit Leaf was not opened instead.
  EXPECT_EQ(q.delete_value(kLocalMachine, KeyPath("App\\Leaf").c_str(), "Value"),
            ERROR_FILE_NOT_FOUND);

  EXPECT_TRUE(KeyExists(kLocalMachine, KeyPath("App\\Leaf"), KEY_WOW64_32KEY));
}

}  // namespace

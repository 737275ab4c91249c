/*
 * Checks RegDBDelKey_64 on a fake registry that records the platform calls and can be told to fail
 * one of them. The fixture puts the same leaf key in both registry views, so a delete that reached
 * the wrong view would show. The tests then compare the returned code, the keys that are left and
 * the recorded calls. FailCall counts calls from 0 in the order the export makes them: open,
 * module load, procedure lookup, delete.
 */
#include "operations/exports.h"
#include "tests/native/registry_test.h"

namespace {

using fake::Function;

class DeleteKeyTest : public RegistryTest {
 protected:
  // Making the leaf also gives its parent Software\App in the view, which the tests on the parent
  // count on.
  void SetUp() override {
    RegistryTest::SetUp();
    registry.CreateKey(k64, hklm, "Software\\App\\Leaf");
    registry.CreateKey(k32, hklm, "Software\\App\\Leaf");
  }

  // Gives the place of the first call to the function. When there is none it records a test
  // failure and still returns 0, and callers index Calls() with the result, so at least one call
  // must have been recorded.
  std::size_t IndexOf(Function function) const {
    const auto& calls = registry.Calls();
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].function == function) return i;
    }
    ADD_FAILURE() << fake::NameOf(function) << " was not called";
    return 0;
  }
};

TEST_F(DeleteKeyTest, DeletesFromTheSixtyFourBitViewOnly) {
  EXPECT_EQ(RegDBDelKey_64(hklm, "Software\\App\\Leaf"), 0);

  EXPECT_FALSE(registry.KeyExists(k64, hklm, "Software\\App\\Leaf"));
  EXPECT_TRUE(registry.KeyExists(k64, hklm, "Software\\App"));
  EXPECT_TRUE(registry.KeyExists(k32, hklm, "Software\\App\\Leaf"));
  ExpectRulesKept();
}

TEST_F(DeleteKeyTest, OpensLooksUpAndDeletesByRootAndPath) {
  ASSERT_EQ(RegDBDelKey_64(hklm, "Software\\App\\Leaf"), 0);

  const auto& calls = registry.Calls();
  const fake::Call& open = calls[IndexOf(Function::RegOpenKeyExA)];
  EXPECT_EQ(open.key, hklm);
  EXPECT_EQ(open.text, "Software\\App\\Leaf");
  // KEY_ALL_ACCESS, 0x000F003F, joined with KEY_WOW64_64KEY, 0x0100.
  EXPECT_EQ(open.access, 0x000F013Fu);
  EXPECT_EQ(calls[IndexOf(Function::LoadLibraryA)].text, "advapi32.dll");
  EXPECT_EQ(calls[IndexOf(Function::GetProcAddress)].text, "RegDeleteKeyExA");
  const fake::Call& erase = calls[IndexOf(Function::RegDeleteKeyExA)];
  // The delete names the key by root and path, as the open did, and not by the handle the open
  // obtained.
  EXPECT_EQ(erase.key, hklm);
  EXPECT_EQ(erase.text, "Software\\App\\Leaf");
  // Here the access is the view flag alone, KEY_WOW64_64KEY, which makes the delete act on the
  // 64-bit view.
  EXPECT_EQ(erase.access, 0x0100u);
  EXPECT_EQ(erase.reserved, 0u);
  EXPECT_LT(IndexOf(Function::RegDeleteKeyExA), IndexOf(Function::RegFlushKey));
  EXPECT_EQ(CountOf(Function::FreeLibrary), 1u);
  ExpectRulesKept();
}

TEST_F(DeleteKeyTest, LooksTheDeleteUpAgainOnEveryCall) {
  registry.CreateKey(k64, hklm, "Software\\Second");

  ASSERT_EQ(RegDBDelKey_64(hklm, "Software\\App\\Leaf"), 0);
  ASSERT_EQ(RegDBDelKey_64(hklm, "Software\\Second"), 0);

  // Two deletes make two loads, two lookups and two frees, so a looked-up address is not kept past
  // the module reference it came from.
  EXPECT_EQ(CountOf(Function::LoadLibraryA), 2u);
  EXPECT_EQ(CountOf(Function::GetProcAddress), 2u);
  EXPECT_EQ(CountOf(Function::FreeLibrary), 2u);
  EXPECT_EQ(registry.ModuleReferences(), 0);
}

TEST_F(DeleteKeyTest, AKeyThatDoesNotOpenGivesMinusOneAndNothingElse) {
  // This key is in the 32-bit view only, so the 64-bit open must miss it just as it misses a key
  // that is nowhere.
  registry.CreateKey(k32, hklm, "Software\\Only32");

  for (const char* key : {"Software\\Missing", "Software\\Only32"}) {
    // Cleared for each key, so that the one call counted below is that key's own failed open.
    registry.ClearCalls();
    EXPECT_EQ(RegDBDelKey_64(hklm, key), -1) << key;
    EXPECT_EQ(registry.Calls().size(), 1u) << key;
    ExpectRulesKept();
  }
  EXPECT_TRUE(registry.KeyExists(k32, hklm, "Software\\Only32"));
}

TEST_F(DeleteKeyTest, AKeyWithASubkeyStaysAndThePlatformsCodeIsReturned) {
  // Software\App still holds Leaf, so the platform refuses. Its code comes back unchanged, unlike
  // the -1 of a failed open, and the handle is still flushed and closed.
  EXPECT_EQ(RegDBDelKey_64(hklm, "Software\\App"), ERROR_ACCESS_DENIED);

  EXPECT_TRUE(registry.KeyExists(k64, hklm, "Software\\App\\Leaf"));
  EXPECT_EQ(CountOf(Function::RegFlushKey), 1u);
  EXPECT_EQ(CountOf(Function::RegCloseKey), 1u);
  ExpectRulesKept();
}

struct UnavailableCase {
  const char* name;
  // Counted from 0, where call 0 is the open.
  std::size_t failing_call;  // 1: LoadLibraryA, 2: GetProcAddress
  std::size_t lookups;       // GetProcAddress calls expected
};

class DeleteUnavailableTest : public DeleteKeyTest,
                              public ::testing::WithParamInterface<UnavailableCase> {};

TEST_P(DeleteUnavailableTest, GivesMinusOneAndLeavesTheKey) {
  // The code given is 0, so the -1 expected below cannot be a platform code passed on.
  registry.FailCall(GetParam().failing_call, 0);

  EXPECT_EQ(RegDBDelKey_64(hklm, "Software\\App\\Leaf"), -1);

  EXPECT_TRUE(registry.KeyExists(k64, hklm, "Software\\App\\Leaf"));
  EXPECT_EQ(CountOf(Function::GetProcAddress), GetParam().lookups);
  EXPECT_EQ(CountOf(Function::RegDeleteKeyExA), 0u);
  ExpectRulesKept();
}

INSTANTIATE_TEST_SUITE_P(Lookups, DeleteUnavailableTest,
                         ::testing::Values(UnavailableCase{"NoModule", 1, 0},
                                           UnavailableCase{"NoProcedure", 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeleteKeyTest, ARefusedDeleteGivesItsOwnCode) {
  // Calls 0 to 2 are the open, the load and the lookup, so 3 is the delete itself. Its code is
  // returned as it is, not turned into -1.
  registry.FailCall(3, 1234);

  EXPECT_EQ(RegDBDelKey_64(hklm, "Software\\App\\Leaf"), 1234);

  EXPECT_TRUE(registry.KeyExists(k64, hklm, "Software\\App\\Leaf"));
  ExpectRulesKept();
}

}  // namespace

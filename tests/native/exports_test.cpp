// What only the native tier shows: the host's own key passed on and left
// open, a root that is no key, and the key delete looked up afresh on every
// call. The rest of the exports' behaviour is in the shared tables.

#include "operations/exports.h"

#include <cstdint>

#include "tests/native/registry_test.h"

namespace {

using recorded::Function;

using ExportsTest = RegistryTest;

// Runs the three exports below a key the host opened itself. They may use it as a root but must
// not close it.
TEST_F(ExportsTest, TheHostsRootKeyIsPassedOnAndNeverClosed) {
  HKEY host_key = nullptr;
  ASSERT_EQ(platform::RegCreateKeyExA(hklm, "Software", 0, nullptr, 0, recorded::kFullAccess64,
                                      nullptr, &host_key, nullptr),
            0);
  // Drops the host's own create, so the loop below sees only what the exports called.
  registry.ClearCalls();

  EXPECT_EQ(RegDBSetKeyValue_64(host_key, "Vendor", "Name", 1, "v"), 0);
  EXPECT_EQ(RegDeleteValue_64(host_key, "Vendor", "Name"), 0);
  EXPECT_EQ(RegDBDelKey_64(host_key, "Vendor"), 0);

  // Only creates and opens are checked, since other calls may work on handles the export obtained
  // itself.
  for (const recorded::Call& call : registry.Calls()) {
    if (call.function == Function::RegCreateKeyExA || call.function == Function::RegOpenKeyExA) {
      EXPECT_EQ(call.key, host_key);
    }
  }
  // The host's key is Software, so the path Vendor below it is Software\Vendor.
  EXPECT_FALSE(registry.KeyExists(k64, hklm, "Software\\Vendor"));
  EXPECT_EQ(registry.OpenHandleCount(), 1u);  // the host's own, still open
  // Closing gives 0 only if the exports left the handle valid.
  ASSERT_EQ(platform::RegCloseKey(host_key), 0);
}

// An empty or null path would name the root key itself, so the delete must refuse both.
TEST_F(ExportsTest, NoKeyPathNeverDeletesTheHostsKey) {
  HKEY host_key = nullptr;
  ASSERT_EQ(platform::RegCreateKeyExA(hklm, "Software\\App", 0, nullptr, 0, recorded::kFullAccess64,
                                      nullptr, &host_key, nullptr),
            0);
  registry.ClearCalls();

  EXPECT_EQ(RegDBDelKey_64(host_key, ""), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDBDelKey_64(host_key, nullptr), ERROR_INVALID_PARAMETER);

  // The refusal comes before any platform call, so not even an open is made.
  EXPECT_TRUE(registry.Calls().empty());
  EXPECT_TRUE(registry.KeyExists(k64, hklm, "Software\\App"));
  ASSERT_EQ(platform::RegCloseKey(host_key), 0);
}

TEST_F(ExportsTest, ARootThatIsNoKeyGivesThePlatformsCode) {
  // A number the registry never gave out as a handle.
  const HKEY not_a_key = reinterpret_cast<HKEY>(std::uintptr_t{0x1234});

  EXPECT_EQ(RegDBSetKeyValue_64(not_a_key, "Software\\App", "Name", 1, "x"), ERROR_INVALID_HANDLE);
  ExpectRulesKept();
  // Cleared between exports, so that the rules are checked on one export's calls at a time.
  registry.ClearCalls();
  EXPECT_EQ(RegDeleteValue_64(not_a_key, "Software\\App", "Name"), ERROR_INVALID_HANDLE);
  ExpectRulesKept();
  registry.ClearCalls();
  // The key delete turns a failed open into -1, where the other two exports pass the platform's
  // code on.
  EXPECT_EQ(RegDBDelKey_64(not_a_key, "Software\\App"), -1);
  ExpectRulesKept();
}

TEST_F(ExportsTest, TheKeyDeleteIsLookedUpAgainOnEveryCall) {
  registry.CreateKey(k64, hklm, "Software\\First");
  registry.CreateKey(k64, hklm, "Software\\Second");

  ASSERT_EQ(RegDBDelKey_64(hklm, "Software\\First"), 0);
  ASSERT_EQ(RegDBDelKey_64(hklm, "Software\\Second"), 0);

  // One load, one lookup and one free for each delete, so nothing is kept between calls.
  EXPECT_EQ(CountOf(Function::LoadLibraryA), 2u);
  EXPECT_EQ(CountOf(Function::GetProcAddress), 2u);
  EXPECT_EQ(CountOf(Function::FreeLibrary), 2u);
  ExpectRulesKept();
}

}  // namespace

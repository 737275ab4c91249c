// What only the fake shows: the host's own key passed on and left open, the
// key delete looked up afresh on every call, and what a create says of the
// key it reached. The rest of the exports'
// behaviour is the contract's (tests/contract).

#include "platform/exports.h"
#include "platform/registry.h"
#include "tests/native/fake_registry_test.h"

namespace {

using recorded::Function;

using FakeOnlyTest = FakeRegistryTest;

TEST_F(FakeOnlyTest, TheHostsRootKeyIsPassedOnAndNeverClosed) {
  HKEY host_key = nullptr;
  ASSERT_EQ(platform::RegCreateKeyExA(hklm, "Software", 0, nullptr, 0, recorded::kFullAccess64,
                                      nullptr, &host_key, nullptr),
            0);
  registry.ClearCalls();

  EXPECT_EQ(RegDBSetKeyValue_64(host_key, "Vendor", "Name", 1, "v"), 0);
  EXPECT_EQ(RegDeleteValue_64(host_key, "Vendor", "Name"), 0);
  EXPECT_EQ(RegDBDelKey_64(host_key, "Vendor"), 0);

  for (const recorded::Call& call : registry.Calls()) {
    if (call.function == Function::RegCreateKeyExA || call.function == Function::RegOpenKeyExA) {
      EXPECT_EQ(call.key, host_key);
    }
  }
  EXPECT_FALSE(registry.KeyExists(k64, hklm, "Software\\Vendor"));
  EXPECT_EQ(registry.OpenHandleCount(), 1u);  // the host's own, still open
  ASSERT_EQ(platform::RegCloseKey(host_key), 0);
}

TEST_F(FakeOnlyTest, TheKeyDeleteIsLookedUpAgainOnEveryCall) {
  registry.CreateKey(k64, hklm, "Software\\First");
  registry.CreateKey(k64, hklm, "Software\\Second");

  const LONG first = RegDBDelKey_64(hklm, "Software\\First");
  const LONG second = RegDBDelKey_64(hklm, "Software\\Second");

  // The calls first: a wrong result follows from them.
  ExpectRulesKept();
  EXPECT_EQ(CountOf(Function::LoadLibraryA), 2u);
  EXPECT_EQ(CountOf(Function::GetProcAddress), 2u);
  EXPECT_EQ(CountOf(Function::FreeLibrary), 2u);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
}

// As Windows: the disposition says whether the create made the key, in the
// view it reached.
TEST_F(FakeOnlyTest, ACreateSaysWhetherItMadeTheKeyInItsView) {
  const auto disposition_of = [&](REGSAM view) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    EXPECT_EQ(platform::RegCreateKeyExA(hklm, "Software\\Made", 0, nullptr, 0,
                                        KEY_ALL_ACCESS | view, nullptr, &key, &disposition),
              0);
    EXPECT_EQ(platform::RegCloseKey(key), 0);
    return disposition;
  };
  EXPECT_EQ(disposition_of(KEY_WOW64_64KEY), REG_CREATED_NEW_KEY);
  EXPECT_EQ(disposition_of(KEY_WOW64_64KEY), REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(disposition_of(KEY_WOW64_32KEY), REG_CREATED_NEW_KEY);
}

}  // namespace

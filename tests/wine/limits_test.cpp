// Roots and names at the limits, through the shipped DLL: each case gives
// its result codes and no crash, changes only what it should, and leaves
// no handle open. The codes are Wine 8.0's; where Windows is documented to
// answer otherwise, the README says so.

#include <string>
#include <vector>

#include "tests/host/quorvane_module.h"
#include "tests/wine/process_handles.h"
#include "tests/wine/registry_views.h"

namespace {

// Stands for a key the host opened and closed again just before the calls,
// so that no handle opened since can have been given its value.
const HKEY kJustClosed = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(1));

// Where a value that lands can be read back: below which root, at which
// path, through which view.
struct Landing {
  HKEY root;
  std::string path;
  REGSAM view;
};

// What each of the three calls gives, in order: the set, the value delete,
// the key delete.
struct PerCall {
  LONG set;
  LONG delete_value;
  LONG delete_key;
};

struct LimitCase {
  std::string name;
  HKEY root;         // what the host passes
  std::string path;  // the key path passed
  std::string value_name;
  PerCall results;
  std::vector<Landing> lands;      // where the value must be after the set
  std::vector<Landing> stays_out;  // where no key may appear
  // Handles that Wine itself keeps for each call; the same calls made by hand
  // keep as many.
  PerCall kept_by_wine = {0, 0, 0};
};

class LimitsTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(CreateKey(HKEY_LOCAL_MACHINE, KeyPath(), KEY_WOW64_64KEY));
    ASSERT_NO_FATAL_FAILURE(CreateKey(HKEY_LOCAL_MACHINE, KeyPath(), KEY_WOW64_32KEY));
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, KeyPath().c_str(), 0,
                            KEY_ALL_ACCESS | KEY_WOW64_32KEY, &opened_32_),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, KeyPath().c_str(), 0,
                            KEY_ALL_ACCESS | KEY_WOW64_64KEY, &opened_64_),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    RegCloseKey(opened_32_);
    RegCloseKey(opened_64_);
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_USERS, HKEY_CURRENT_CONFIG}) {
      DeleteTree(root, Own(), KEY_WOW64_64KEY);
    }
    RegistryTest::TearDown();
  }

  // A key of this test's own below a root other than HKEY_LOCAL_MACHINE.
  std::string Own() const {
    return "QuorvaneTests." + TestKeyPath().substr(TestKeyPath().rfind('\\') + 1);
  }

  std::vector<LimitCase> Cases() const {
    const REGSAM k64 = KEY_WOW64_64KEY;
    const REGSAM k32 = KEY_WOW64_32KEY;
    const HKEY hklm = HKEY_LOCAL_MACHINE;
    const std::string component(256, 'c');
    const std::string long_path = KeyPath(std::string(300, 'p'));
    const std::string longest_name(16383, 'n');
    const std::string too_long_name(16384, 'n');
    // Below a key the host opened in the 32-bit view, a change lands in that
    // 32-bit key; on 32-bit Windows that is the one view.
    std::vector<Landing> in_32_only = {{hklm, KeyPath("Sub"), k32}};
    std::vector<Landing> not_in_64 = {{hklm, KeyPath("Sub"), k64}};
    if (!TwoViewsExpected()) not_in_64.clear();
    // clang-format off
    std::vector<LimitCase> cases = {
        // Wine 8.0 keeps one handle for every key it opens below
        // HKEY_CLASSES_ROOT with KEY_WOW64_64KEY.
        {"ClassesRoot", HKEY_CLASSES_ROOT, Own(), "V", {0, 0, 0},
         {{HKEY_CLASSES_ROOT, Own(), k64}}, {}, {1, 1, 2}},
        {"Users", HKEY_USERS, Own(), "V", {0, 0, 0},
         {{HKEY_USERS, Own(), k64}}, {}},
        {"CurrentConfig", HKEY_CURRENT_CONFIG, Own(), "V", {0, 0, 0},
         {{HKEY_CURRENT_CONFIG, Own(), k64}}, {}},
        {"PerformanceData", HKEY_PERFORMANCE_DATA, Own(), "V",
         {ERROR_INVALID_HANDLE, ERROR_INVALID_HANDLE, -1}, {}, {}},
        {"AClosedRoot", kJustClosed, "Sub", "V",
         {ERROR_INVALID_HANDLE, ERROR_INVALID_HANDLE, -1},
         {}, {{hklm, KeyPath("Sub"), k64}, {hklm, KeyPath("Sub"), k32}}},
        // Read back below the opened key: the whole path is too long for Wine.
        {"AComponentOf256Characters", opened_64_, component, "V", {0, 0, 0},
         {{opened_64_, component, k64}}, {}},
        {"APathOf300Bytes", hklm, long_path, "V",
         {ERROR_MORE_DATA, ERROR_MORE_DATA, -1},
         {}, {{hklm, long_path, k64}, {hklm, long_path.substr(0, 256), k64}}},
        {"AValueNameOf16383Characters", hklm, KeyPath("Sub"), longest_name, {0, 0, 0},
         {{hklm, KeyPath("Sub"), k64}}, {}},
        // The key is made before the write is refused; the value is not.
        {"AValueNameOf16384Characters", hklm, KeyPath("Sub"), too_long_name,
         {ERROR_INVALID_PARAMETER, 0, 0}, {}, {}},
        {"ARootOpenedInTheThirtyTwoBitView", opened_32_, "Sub", "V", {0, 0, 0},
         in_32_only, not_in_64},
        {"ARootOpenedInTheSixtyFourBitView", opened_64_, "Sub", "V", {0, 0, 0},
         {{hklm, KeyPath("Sub"), k64}}, {}},
    };
    // clang-format on
    return cases;
  }

  HKEY opened_32_ = nullptr;
  HKEY opened_64_ = nullptr;
};

// Runs one case's three calls and checks them; each call's handles are
// counted around it alone, when `count_handles`.
void RunCase(LimitCase c, bool count_handles) {
  const QuorvaneExports& q = Quorvane();
  if (c.root == kJustClosed) {
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &c.root), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(c.root), ERROR_SUCCESS);
  }
  std::size_t handles = count_handles ? ProcessHandleCount() : 0;
  EXPECT_EQ(q.set_key_value(c.root, c.path.c_str(), c.value_name.c_str(), 1, "limit"),
            c.results.set);
  if (count_handles) {
    EXPECT_EQ(ProcessHandleCount(), handles + c.kept_by_wine.set) << "the set left a handle open";
  }
  for (const Landing& landing : c.lands) {
    EXPECT_EQ(ReadValue(landing.root, landing.path, c.value_name.c_str(), landing.view),
              TextValue("limit"))
        << landing.path;
  }
  for (const Landing& outside : c.stays_out) {
    EXPECT_FALSE(KeyExists(outside.root, outside.path, outside.view)) << outside.path;
  }

  if (count_handles) handles = ProcessHandleCount();
  EXPECT_EQ(q.delete_value(c.root, c.path.c_str(), c.value_name.c_str()), c.results.delete_value);
  if (count_handles) {
    EXPECT_EQ(ProcessHandleCount(), handles + c.kept_by_wine.delete_value)
        << "the value delete left a handle open";
  }
  for (const Landing& landing : c.lands) {
    EXPECT_FALSE(ReadValue(landing.root, landing.path, c.value_name.c_str(), landing.view))
        << landing.path;
  }

  if (count_handles) handles = ProcessHandleCount();
  EXPECT_EQ(q.delete_key(c.root, c.path.c_str()), c.results.delete_key);
  if (count_handles) {
    EXPECT_EQ(ProcessHandleCount(), handles + c.kept_by_wine.delete_key)
        << "the key delete left a handle open";
  }
  for (const Landing& landing : c.lands) {
    EXPECT_FALSE(KeyExists(landing.root, landing.path, landing.view)) << landing.path;
  }
}

TEST_F(LimitsTest, EachCaseGivesItsCodesAndLeavesNothingBehind) {
  for (const LimitCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // The system keeps a handle for each predefined root and view from its
    // first use on; the first round puts those in place, the second shows
    // that the calls themselves keep none.
    {
      SCOPED_TRACE("first round");
      RunCase(c, false);
    }
    SCOPED_TRACE("second round");
    RunCase(c, true);
  }
}

}  // namespace

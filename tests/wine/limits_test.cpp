// Roots, names and permissions at the limits, through the shipped DLL. What
// the system answers there is its own business and differs between systems,
// so each case makes the calls the exports are prescribed to make
// (harness/prescribed_calls.h), by hand, in this process and with the same
// arguments, and requires the export to give the same result, leave the
// registry the same and change the process's handle count by as much. Wine 8.0's answers are in the
// README.

#include <aclapi.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness/prescribed_calls.h"
#include "harness/quorvane_module.h"
#include "tests/wine/process_handles.h"
#include "tests/wine/registry_views.h"

namespace {

// Stand for a key the host opened and closed again just before a call, so
// that no handle opened since can have been given its value; and for the
// case's own key, TestKeyPath("Root"), opened by the host for the call.
const HKEY kJustClosed = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(1));
const HKEY kItsOwnKey = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(2));
const HKEY kNotAKey = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234567c));

// The root one call is given, as the host holds it around that call.
class PassedRoot {
 public:
  explicit PassedRoot(HKEY root) : key_(root) {
    if (root == kJustClosed) {
      EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key_), ERROR_SUCCESS);
      EXPECT_EQ(RegCloseKey(key_), ERROR_SUCCESS);
    } else if (root == kItsOwnKey) {
      EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, TestKeyPath("Root").c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key_, nullptr),
                ERROR_SUCCESS);
      held_ = true;
    }
  }
  ~PassedRoot() {
    if (held_) {
      EXPECT_EQ(RegCloseKey(key_), ERROR_SUCCESS);
    }
  }
  PassedRoot(const PassedRoot&) = delete;
  PassedRoot& operator=(const PassedRoot&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_;
  bool held_ = false;
};

// A place where a call could leave a change: below which root, at which
// path, through which view.
struct Place {
  HKEY root;
  std::string path;
  REGSAM view;
};

// What one place shows: whether the key is there, and the value.
struct PlaceState {
  bool key = false;
  std::optional<RegistryValue> value;
};

// What one call gave and what it left.
struct CallOutcome {
  LONG result = 0;
  long handles = 0;  // the change in the process's handle count
  std::vector<PlaceState> places;
};

// How a host may make the three calls: through Quorvane.dll, or by hand.
struct Calls {
  std::function<LONG(HKEY root, const char* key, const char* name, const char* text)> set;
  std::function<LONG(HKEY root, const char* key, const char* name)> delete_value;
  std::function<LONG(HKEY root, const char* key)> delete_key;
};
// By hand: the prescribed calls, replayed.
const Calls kByHand = {
    [](HKEY root, const char* key, const char* name, const char* text) {
      return expected::Replay(expected::SetText(key, name, text), root);
    },
    [](HKEY root, const char* key, const char* name) {
      return expected::Replay(expected::DeleteValueOf(key, name), root);
    },
    [](HKEY root, const char* key) { return expected::Replay(expected::DeleteKeyAt(key), root); }};
Calls ThroughQuorvane() {
  const ExportPointers& q = Quorvane().exports;
  return {[&q](HKEY root, const char* key, const char* name, const char* text) {
            return q.set_key_value(root, key, name, 1, text);
          },
          q.delete_value, q.delete_key};
}

struct LimitCase {
  std::string name;
  HKEY root;                        // what the host passes
  std::optional<std::string> path;  // the key path passed; none is a null pointer
  std::string value_name;
  std::vector<Place> places;  // where a change could show
};

// The set, the value delete and the key delete of one case, each with what
// it changed.
std::vector<CallOutcome> RunCalls(const Calls& calls, const LimitCase& c) {
  std::vector<CallOutcome> outcomes;
  const char* path = c.path ? c.path->c_str() : nullptr;
  const auto observe = [&](const std::function<LONG(HKEY)>& call) {
    const PassedRoot root(c.root);
    const std::size_t before = ProcessHandleCount();
    CallOutcome outcome;
    outcome.result = call(root.get());
    outcome.handles = static_cast<long>(ProcessHandleCount()) - static_cast<long>(before);
    for (const Place& place : c.places) {
      outcome.places.push_back(
          {KeyExists(place.root, place.path, place.view),
           ReadValue(place.root, place.path, c.value_name.c_str(), place.view)});
    }
    outcomes.push_back(outcome);
  };
  observe([&](HKEY root) { return calls.set(root, path, c.value_name.c_str(), "limit"); });
  observe([&](HKEY root) { return calls.delete_value(root, path, c.value_name.c_str()); });
  observe([&](HKEY root) { return calls.delete_key(root, path); });
  return outcomes;
}

std::string Shown(const Place& place) {
  return place.path.substr(0, 80) + (place.path.size() > 80 ? "..." : "") +
         (place.view == KEY_WOW64_32KEY ? " in the 32-bit view" : " in the 64-bit view");
}

// The DLL's outcome against the one by hand, in the order in which one
// difference leads to the next, so that the first message names the cause.
void ExpectTheSame(const std::string& call, const LimitCase& c, const CallOutcome& dll,
                   const CallOutcome& by_hand) {
  EXPECT_EQ(dll.result, by_hand.result) << call << ": the result";
  EXPECT_EQ(dll.handles, by_hand.handles) << call << ": the change in the process's handle count";
  for (std::size_t i = 0; i < c.places.size(); ++i) {
    EXPECT_EQ(dll.places[i].key, by_hand.places[i].key)
        << call << ": whether the key is there, at " << Shown(c.places[i]);
    EXPECT_EQ(dll.places[i].value, by_hand.places[i].value)
        << call << ": the value, at " << Shown(c.places[i]);
  }
}

class LimitsTest : public OwnKeyTest {
 protected:
  void SetUp() override {
    OwnKeyTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(CreateKey(HKEY_LOCAL_MACHINE, TestKeyPath(), KEY_WOW64_64KEY));
    ASSERT_NO_FATAL_FAILURE(CreateKey(HKEY_LOCAL_MACHINE, TestKeyPath(), KEY_WOW64_32KEY));
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, TestKeyPath().c_str(), 0,
                            KEY_ALL_ACCESS | KEY_WOW64_32KEY, &opened_32_),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, TestKeyPath().c_str(), 0,
                            KEY_ALL_ACCESS | KEY_WOW64_64KEY, &opened_64_),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    RegCloseKey(opened_32_);
    RegCloseKey(opened_64_);
    ClearOwnKeys();
    OwnKeyTest::TearDown();
  }

  void ClearOwnKeys() const {
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_USERS, HKEY_CURRENT_CONFIG}) {
      DeleteTree(root, Own(), KEY_WOW64_64KEY);
    }
  }
  // Removes whatever a case's calls left, so the next run starts alike.
  void ClearPlaces(const LimitCase& c) const {
    ClearOwnKeys();
    for (const Place& place : c.places) DeleteTree(place.root, place.path, place.view);
  }

  // A key of this test's own directly below a root, in the tests' key there.
  std::string Own() const { return std::string(kTestsKeyName) + "\\" + TestKeyName(); }

  std::vector<LimitCase> Cases() const {
    const REGSAM k64 = KEY_WOW64_64KEY;
    const REGSAM k32 = KEY_WOW64_32KEY;
    const HKEY hklm = HKEY_LOCAL_MACHINE;
    const std::string component(256, 'c');
    const std::string long_path = TestKeyPath(std::string(300, 'p'));
    const std::vector<Place> below_own = {{hklm, TestKeyPath("Sub"), k64},
                                          {hklm, TestKeyPath("Sub"), k32}};
    const std::vector<Place> its_own = {{hklm, TestKeyPath("Root"), k64},
                                        {hklm, TestKeyPath("Root"), k32}};
    // clang-format off
    return {
        {"AClosedRoot", kJustClosed, "Sub", "V", below_own},
        {"ARootThatIsNoKey", kNotAKey, TestKeyPath("Sub"), "V", below_own},
        // Read back below the opened key: the whole path may be too long to
        // name from the root.
        {"AComponentOf256Characters", opened_64_, component, "V", {{opened_64_, component, k64}}},
        {"APathOf300Bytes", hklm, long_path, "V",
         {{hklm, long_path, k64}, {hklm, long_path.substr(0, 256), k64}}},
        {"AValueNameOf16383Characters", hklm, TestKeyPath("Sub"), std::string(16383, 'n'), below_own},
        {"AValueNameOf16384Characters", hklm, TestKeyPath("Sub"), std::string(16384, 'n'), below_own},
        {"ARootOpenedInTheThirtyTwoBitView", opened_32_, "Sub", "V", below_own},
        {"ARootOpenedInTheSixtyFourBitView", opened_64_, "Sub", "V", below_own},
        // The root itself is meant: the key delete refuses.
        {"ANullPath", kItsOwnKey, std::nullopt, "V", its_own},
        {"AnEmptyPath", kItsOwnKey, "", "V", its_own},
        // Last: Wine keeps a handle of its own for a root below HKEY_CLASSES_ROOT
        // that a module first opens, which would mask an earlier case's leak.
        {"ClassesRoot", HKEY_CLASSES_ROOT, Own(), "V",
         {{HKEY_CLASSES_ROOT, Own(), k64}, {HKEY_CLASSES_ROOT, Own(), k32}}},
        {"Users", HKEY_USERS, Own(), "V", {{HKEY_USERS, Own(), k64}}},
        {"CurrentConfig", HKEY_CURRENT_CONFIG, Own(), "V",
         {{HKEY_CURRENT_CONFIG, Own(), k64}, {HKEY_CURRENT_CONFIG, Own(), k32}}},
        {"PerformanceData", HKEY_PERFORMANCE_DATA, Own(), "V",
         {{HKEY_LOCAL_MACHINE, Own(), k64}}},
    };
    // clang-format on
  }

  // The case by hand, then through Quorvane.dll, from the same start.
  void ExpectTheSameAsByHand(const LimitCase& c, const std::function<void()>& arrange) {
    SCOPED_TRACE(c.name);
    const auto start = [&] {
      ClearPlaces(c);
      if (arrange) arrange();
    };
    // The system keeps a handle for each predefined root and view from its
    // first use on; a first run puts those in place before anything counts.
    start();
    RunCalls(kByHand, c);
    start();
    const std::vector<CallOutcome> by_hand = RunCalls(kByHand, c);
    start();
    const std::vector<CallOutcome> through_dll = RunCalls(ThroughQuorvane(), c);
    const char* const calls[] = {"the set", "the value delete", "the key delete"};
    for (std::size_t i = 0; i < by_hand.size(); ++i) {
      ExpectTheSame(calls[i], c, through_dll[i], by_hand[i]);
    }
    ClearPlaces(c);
  }

  HKEY opened_32_ = nullptr;
  HKEY opened_64_ = nullptr;
};

TEST_F(LimitsTest, EachCaseGivesWhatThePrescribedCallsGive) {
  for (const LimitCase& c : Cases()) ExpectTheSameAsByHand(c, nullptr);
}

// The library's own answer, whatever the system's: with no path, the key
// delete would delete the host's own key.
TEST_F(LimitsTest, AKeyDeleteWithNoPathIsRefusedWithInvalidParameter) {
  for (const char* path : {static_cast<const char*>(nullptr), ""}) {
    SCOPED_TRACE(path == nullptr ? "a null path" : "an empty path");
    const PassedRoot root(kItsOwnKey);
    EXPECT_EQ(Quorvane().exports.delete_key(root.get(), path), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, TestKeyPath("Root"), KEY_WOW64_64KEY));
  }
}

// Gives `path` the DACL `acl`; a null one grants everything. Its owner may
// always change its DACL, whatever the DACL grants.
bool SetDacl(const std::string& path, PACL acl) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, WRITE_DAC | KEY_WOW64_64KEY, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  SECURITY_DESCRIPTOR descriptor;
  InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE);
  const bool set = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
  RegCloseKey(key);
  return set;
}

// Gives `path` a DACL that grants everyone KEY_READ and nothing else.
void GrantOnlyRead(const std::string& path) {
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  ASSERT_TRUE(
      AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
  EXPLICIT_ACCESS_A access = {};
  access.grfAccessPermissions = KEY_READ;
  access.grfAccessMode = SET_ACCESS;
  access.grfInheritance = NO_INHERITANCE;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  access.Trustee.ptstrName = static_cast<LPSTR>(everyone);
  PACL acl = nullptr;
  ASSERT_EQ(SetEntriesInAclA(1, &access, nullptr, &acl), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(SetDacl(path, acl)) << path;
  LocalFree(acl);
  FreeSid(everyone);
}

// Gives `path` back a DACL that grants everything, so it can be removed.
void GrantAll(const std::string& path) { SetDacl(path, nullptr); }

class ReadOnlyKeyTest : public LimitsTest {
 protected:
  void TearDown() override {
    GrantAll(TestKeyPath("Locked"));
    LimitsTest::TearDown();
  }
};

// What a setup that is not elevated meets below HKEY_LOCAL_MACHINE: a key
// that grants less than full access refuses every open and create.
TEST_F(ReadOnlyKeyTest, AKeyGrantingOnlyReadIsLeftAsItWas) {
  const std::string locked = TestKeyPath("Locked");
  const LimitCase c = {"KeyReadOnly",
                       HKEY_LOCAL_MACHINE,
                       locked,
                       "V",
                       {{HKEY_LOCAL_MACHINE, locked, KEY_WOW64_64KEY}}};
  const auto arrange = [&] {
    GrantAll(locked);
    WriteValue(HKEY_LOCAL_MACHINE, locked, "V", TextValue("kept"), KEY_WOW64_64KEY);
    GrantOnlyRead(locked);
  };
  ExpectTheSameAsByHand(c, arrange);

  arrange();
  const ExportPointers& q = Quorvane().exports;
  EXPECT_NE(q.set_key_value(HKEY_LOCAL_MACHINE, locked.c_str(), "V", 1, "changed"), 0);
  EXPECT_NE(q.delete_value(HKEY_LOCAL_MACHINE, locked.c_str(), "V"), 0);
  EXPECT_EQ(q.delete_key(HKEY_LOCAL_MACHINE, locked.c_str()), -1);
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, locked, "V", KEY_WOW64_64KEY), TextValue("kept"));
}

}  // namespace

// The calls the shipped DLL itself makes, seen through recording wrappers
// put into its import table: arguments, flush and close of every handle,
// and the results when a system call fails.

#include <string>
#include <vector>

#include "tests/support/call_rules.h"
#include "tests/wine/import_recorder.h"
#include "tests/wine/process_handles.h"
#include "tests/wine/quorvane_module.h"
#include "tests/wine/registry_views.h"

namespace {

using recorded::Call;
using recorded::Function;

const HKEY kLocalMachine = HKEY_LOCAL_MACHINE;

// Fixture that runs one export at a time with the module's imports recorded, then leaves the
// recorded calls in `calls` for the test to inspect. Each test starts with a Leaf key and a value
// named Value, both made before recording begins, so neither shows up in `calls`.
class CallsTest : public RegistryTest {
 protected:
  static void SetUpTestSuite() {
    // Once per process, though every suite derived from this one asks again:
    // a second rewrite would make the wrappers their own originals.
    static const std::vector<std::string> missing = import_recorder::Install(Quorvane().module);
    // The list is static, so every suite that shares this fixture reports a missing import again,
    // not just the first one to install the wrappers.
    for (const std::string& name : missing)
      ADD_FAILURE() << "Quorvane.dll does not import " << name;
  }

  void SetUp() override {
    RegistryTest::SetUp();
    HKEY key = nullptr;
    // Made with a direct system call in the 64-bit view, so the key delete tests don't depend on
    // an export to create their target. Creating Leaf also creates any missing parents.
    ASSERT_EQ(RegCreateKeyExA(kLocalMachine, KeyPath("Leaf").c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr),
              0);
    RegCloseKey(key);
    ASSERT_EQ(q.set_key_value(kLocalMachine, KeyPath().c_str(), "Value", 1, "v"), 0);
  }

  // Runs one export call under the recorder, optionally failing the first
  // call to `failing`, and checks the rules over what it did.
  template <typename Export>
  LONG Recorded(Export&& call, std::optional<Function> failing = std::nullopt,
                LONG code = ERROR_ACCESS_DENIED) {
    // Counted before the export runs and compared after it, so a handle that stays open shows even
    // if the recorded calls look balanced.
    const std::size_t handles_before = ProcessHandleCount();
    import_recorder::Start();
    // Armed after Start and before the export; with no function given, every call goes through
    // unforced.
    if (failing) import_recorder::FailFirst(*failing, code);
    const LONG result = call();
    calls = import_recorder::Stop();
    EXPECT_EQ(ProcessHandleCount(), handles_before) << "the call left a handle open";
    EXPECT_EQ(recorded::HandleRuleBroken(calls), "");
    EXPECT_EQ(recorded::AccessRuleBroken(calls), "");
    for (const Call& made : calls) {
      // An empty `failing` compares unequal to RegCloseKey, so clean runs check every close as
      // well. Only a run that forces a close to fail is exempt, since its nonzero result is
      // intended.
      if (made.function == Function::RegCloseKey && failing != Function::RegCloseKey) {
        EXPECT_EQ(made.result, ERROR_SUCCESS) << "the system refused a close";
      }
    }
    return result;
  }

  // Reduces the last recorded run to its function order, so one comparison catches a missing,
  // extra or misplaced call.
  std::vector<Function> Sequence() const {
    std::vector<Function> functions;
    for (const Call& made : calls) functions.push_back(made.function);
    return functions;
  }

  const QuorvaneExports& q = Quorvane();
  // Replaced by each Recorded call; check it before recording another run.
  std::vector<Call> calls;
};

TEST_F(CallsTest, SettingAValueCreatesWritesFlushesAndCloses) {
  const std::string key = KeyPath("New");
  EXPECT_EQ(Recorded([&] { return q.set_key_value(kLocalMachine, key.c_str(), "N", 4, "1f"); }), 0);

  // Asserted rather than expected: the indexed checks below would read past the end of a shorter
  // list.
  ASSERT_EQ(Sequence(), (std::vector<Function>{Function::RegCreateKeyExA, Function::RegSetValueExA,
                                               Function::RegFlushKey, Function::RegCloseKey}));
  EXPECT_EQ(calls[0].key, kLocalMachine);
  EXPECT_EQ(calls[0].text, key);
  // KEY_ALL_ACCESS (0xF003F) combined with KEY_WOW64_64KEY (0x0100).
  EXPECT_EQ(calls[0].access, 0x000F013Fu);
  EXPECT_EQ(calls[0].reserved, 0u);
  EXPECT_FALSE(calls[0].class_given);
  EXPECT_FALSE(calls[0].security_given);
  EXPECT_TRUE(calls[0].disposition_given);
  EXPECT_EQ(calls[0].disposition_preset, 0u);
  // The write must use the handle that the create returned, not the root.
  EXPECT_EQ(calls[1].key, calls[0].obtained);
  EXPECT_EQ(calls[1].type, static_cast<DWORD>(REG_DWORD));
  // Type 4 reads the text as hexadecimal: "1f" becomes 0x0000001f, stored low byte first.
  EXPECT_EQ(calls[1].data, (std::vector<BYTE>{0x1f, 0, 0, 0}));
  EXPECT_EQ(calls[2].key, calls[0].obtained);
}

TEST_F(CallsTest, TextIsWrittenWithItsNul) {
  EXPECT_EQ(
      Recorded([&] { return q.set_key_value(kLocalMachine, KeyPath().c_str(), "T", 1, "abc"); }),
      0);

  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[1].type, static_cast<DWORD>(REG_SZ));
  // Three characters and the NUL.
  EXPECT_EQ(calls[1].size, 4u);
  EXPECT_EQ(calls[1].data, (std::vector<BYTE>{'a', 'b', 'c', 0}));
}

// The refusal comes before the key is created, so a null value can't leave an empty key behind.
// The result is 1, not a system error code.
TEST_F(CallsTest, ANullValueMakesNoCallAtAll) {
  EXPECT_EQ(Recorded([&] {
              return q.set_key_value(kLocalMachine, KeyPath("New").c_str(), "N", 1, nullptr);
            }),
            1);

  EXPECT_TRUE(calls.empty());
}

TEST_F(CallsTest, DeletingAValueOpensDeletesFlushesAndCloses) {
  EXPECT_EQ(Recorded([&] { return q.delete_value(kLocalMachine, KeyPath().c_str(), "Value"); }), 0);

  ASSERT_EQ(Sequence(), (std::vector<Function>{Function::RegOpenKeyExA, Function::RegDeleteValueA,
                                               Function::RegFlushKey, Function::RegCloseKey}));
  EXPECT_EQ(calls[0].reserved, 0u);
  EXPECT_EQ(calls[1].key, calls[0].obtained);
  EXPECT_EQ(calls[1].text, "Value");
}

TEST_F(CallsTest, DeletingAKeyLooksTheDeleteUpAndGivesTheModuleBack) {
  const std::string key = KeyPath("Leaf");
  EXPECT_EQ(Recorded([&] { return q.delete_key(kLocalMachine, key.c_str()); }), 0);

  ASSERT_EQ(Sequence(), (std::vector<Function>{Function::RegOpenKeyExA, Function::LoadLibraryA,
                                               Function::GetProcAddress, Function::RegDeleteKeyExA,
                                               Function::FreeLibrary, Function::RegFlushKey,
                                               Function::RegCloseKey}));
  EXPECT_EQ(calls[1].text, "advapi32.dll");
  EXPECT_EQ(calls[2].text, "RegDeleteKeyExA");
  // The delete is given the root and the full path, not the handle opened at the start.
  EXPECT_EQ(calls[3].key, kLocalMachine);
  EXPECT_EQ(calls[3].text, key);
  // Only the 64-bit view flag, without the access rights used for opening.
  EXPECT_EQ(calls[3].access, 0x0100u);
  // The module released is the one that LoadLibraryA returned.
  EXPECT_EQ(calls[4].module, calls[1].module);
  EXPECT_FALSE(KeyExists(kLocalMachine, key, KEY_WOW64_64KEY));
}

// With no handle obtained there is nothing to flush or close, so the failed call is the only one
// recorded. Setting and deleting a value return the system's code, while deleting a key turns it
// into -1.
TEST_F(CallsTest, AFailedOpenOrCreateEndsTheCall) {
  EXPECT_EQ(Recorded([&] { return q.set_key_value(kLocalMachine, KeyPath().c_str(), "N", 1, "x"); },
                     Function::RegCreateKeyExA, ERROR_ACCESS_DENIED),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(Recorded([&] { return q.delete_value(kLocalMachine, KeyPath().c_str(), "Value"); },
                     Function::RegOpenKeyExA, ERROR_ACCESS_DENIED),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(Recorded([&] { return q.delete_key(kLocalMachine, KeyPath("Leaf").c_str()); },
                     Function::RegOpenKeyExA, ERROR_ACCESS_DENIED),
            -1);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_TRUE(KeyExists(kLocalMachine, KeyPath("Leaf"), KEY_WOW64_64KEY));
}

TEST_F(CallsTest, ARefusedWriteIsReported) {
  EXPECT_EQ(Recorded([&] { return q.set_key_value(kLocalMachine, KeyPath().c_str(), "N", 4, "1"); },
                     Function::RegSetValueExA, ERROR_ACCESS_DENIED),
            ERROR_ACCESS_DENIED);

  EXPECT_EQ(ReadValue(kLocalMachine, KeyPath(), "N", KEY_WOW64_64KEY), std::nullopt);
}

// ERROR_FILE_NOT_FOUND from the delete becomes 0, while ERROR_ACCESS_DENIED comes back unchanged.
// Both are forced, so the second run doesn't need the value to be gone.
TEST_F(CallsTest, ARefusedValueDeleteIsReportedButAMissingValueIsNot) {
  EXPECT_EQ(Recorded([&] { return q.delete_value(kLocalMachine, KeyPath().c_str(), "Value"); },
                     Function::RegDeleteValueA, ERROR_ACCESS_DENIED),
            ERROR_ACCESS_DENIED);
  EXPECT_TRUE(ReadValue(kLocalMachine, KeyPath(), "Value", KEY_WOW64_64KEY));

  EXPECT_EQ(Recorded([&] { return q.delete_value(kLocalMachine, KeyPath().c_str(), "Value"); },
                     Function::RegDeleteValueA, ERROR_FILE_NOT_FOUND),
            0);
}

struct KeyDeleteFailure {
  const char* name;
  Function failing;
  // What the export must return when `failing` is made to give ERROR_ACCESS_DENIED.
  LONG expected;
};
void PrintTo(const KeyDeleteFailure& c, std::ostream* out) { *out << c.name; }

// Adds the parameter through WithParamInterface because CallsTest already brings the test base
// class; TestWithParam would bring a second one.
class KeyDeleteFailureTest : public CallsTest,
                             public ::testing::WithParamInterface<KeyDeleteFailure> {};

TEST_P(KeyDeleteFailureTest, TheKeyStaysAndTheResultIsTheContracts) {
  EXPECT_EQ(Recorded([&] { return q.delete_key(kLocalMachine, KeyPath("Leaf").c_str()); },
                     GetParam().failing, ERROR_ACCESS_DENIED),
            GetParam().expected);

  EXPECT_TRUE(KeyExists(kLocalMachine, KeyPath("Leaf"), KEY_WOW64_64KEY));
  // Each of these failures comes after the key was opened, so the handle must still be closed
  // last.
  EXPECT_EQ(Sequence().back(), Function::RegCloseKey);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, KeyDeleteFailureTest,
    ::testing::Values(KeyDeleteFailure{"NoModule", Function::LoadLibraryA, -1},
                      KeyDeleteFailure{"NoDeleteFunction", Function::GetProcAddress, -1},
                      KeyDeleteFailure{"DeleteRefused", Function::RegDeleteKeyExA,
                                       ERROR_ACCESS_DENIED}),
    [](const auto& info) { return std::string(info.param.name); });

// The injected code is Recorded's default, ERROR_ACCESS_DENIED, yet both exports return 0, because
// the write or delete itself succeeded. Each pass writes N and then deletes it, so the second pass
// starts without it.
TEST_F(CallsTest, AFailedFlushOrCloseDoesNotChangeTheResult) {
  for (Function failing : {Function::RegFlushKey, Function::RegCloseKey}) {
    SCOPED_TRACE(recorded::NameOf(failing));
    EXPECT_EQ(
        Recorded([&] { return q.set_key_value(kLocalMachine, KeyPath().c_str(), "N", 1, "x"); },
                 failing),
        0);
    EXPECT_EQ(
        Recorded([&] { return q.delete_value(kLocalMachine, KeyPath().c_str(), "N"); }, failing),
        0);
  }
}

}  // namespace

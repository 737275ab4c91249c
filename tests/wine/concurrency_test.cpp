// Many threads calling the shipped DLL at once, on keys of their own and on
// shared ones: every result is one the contract allows, the registry ends
// as the calls imply, and no handle is left behind.

#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "harness/quorvane_module.h"
#include "tests/wine/process_handles.h"
#include "tests/wine/registry_views.h"

namespace {

constexpr int kThreads = 8;
constexpr int kIterations = 1000;  // 10 calls each: 10000 calls a thread
constexpr int kSlots = 16;
const HKEY kLocalMachine = HKEY_LOCAL_MACHINE;

std::string Hex(unsigned number) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", number);
  return text;
}

class ConcurrencyTest : public OwnKeyTest {
 protected:
  void Allow(const char* what, LONG result, std::initializer_list<LONG> allowed) {
    for (LONG ok : allowed) {
      if (result == ok) return;
    }
    unexpected.fetch_add(1);
    std::fprintf(stderr, "%s gave %ld\n", what, result);
  }

  void Work(int thread) {
    const ExportPointers& q = Quorvane().exports;
    const std::string own = TestKeyPath("Thread" + std::to_string(thread));
    const std::string own_scratch = own + "\\Scratch";
    const std::string shared = TestKeyPath("Shared");
    const std::string churn = TestKeyPath("Shared\\Churn");
    const std::string mine = "T" + std::to_string(thread);
    for (int i = 0; i < kIterations; ++i) {
      const std::string number = Hex(i);
      const std::string slot = "v" + std::to_string(i % kSlots);
      Allow("set own number",
            q.set_key_value(kLocalMachine, own.c_str(), slot.c_str(), 4, number.c_str()), {0});
      Allow("set own text", q.set_key_value(kLocalMachine, own_scratch.c_str(), "t", 1, "text"),
            {0});
      Allow("delete own value", q.delete_value(kLocalMachine, own_scratch.c_str(), "t"), {0});
      Allow("delete own key", q.delete_key(kLocalMachine, own_scratch.c_str()), {0});
      Allow("set shared",
            q.set_key_value(kLocalMachine, shared.c_str(), mine.c_str(), 4, number.c_str()), {0});
      Allow("set common",
            q.set_key_value(kLocalMachine, shared.c_str(), "Common", 4, Hex(thread).c_str()), {0});
      // Another thread may delete Churn between any two steps of these.
      Allow("set churn", q.set_key_value(kLocalMachine, churn.c_str(), mine.c_str(), 1, "c"),
            {0, ERROR_KEY_DELETED});
      Allow("delete churn value", q.delete_value(kLocalMachine, churn.c_str(), mine.c_str()),
            {0, ERROR_FILE_NOT_FOUND, ERROR_KEY_DELETED});
      Allow("delete churn", q.delete_key(kLocalMachine, churn.c_str()),
            {0, -1, ERROR_FILE_NOT_FOUND, ERROR_KEY_DELETED});
      Allow("ignore null", q.set_key_value(kLocalMachine, churn.c_str(), "x", 1, nullptr), {1});
    }
  }

  std::atomic<int> unexpected{0};
};

// Holds every thread at a line until the test lets them all go on.
class Gate {
 public:
  void Arrive() {
    arrived_.fetch_add(1);
    while (!open_.load()) std::this_thread::yield();
  }
  void WaitFor(int threads) const {
    while (arrived_.load() < threads) std::this_thread::yield();
  }
  void Open() { open_ = true; }

 private:
  std::atomic<int> arrived_{0};
  std::atomic<bool> open_{false};
};

TEST_F(ConcurrencyTest, ResultsStateAndHandlesHoldUnderLoad) {
  // The count must see a key opened here, or it proves nothing below.
  const std::size_t before_probe = ProcessHandleCount();
  HKEY probe = nullptr;
  ASSERT_EQ(RegOpenKeyExA(kLocalMachine, "Software", 0, KEY_READ, &probe), 0);
  ASSERT_EQ(ProcessHandleCount(), before_probe + 1);
  RegCloseKey(probe);

  // The system caches a handle for each root and view at first use; one
  // round of calls here puts those in place before anything is counted.
  Work(kThreads);

  // Handles are counted while all the threads exist, before and after their
  // work, so the threads' own handles are in both counts.
  Gate start;
  Gate finish;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.Arrive();
      Work(t);
      finish.Arrive();
    });
  }
  start.WaitFor(kThreads);
  const std::size_t handles_before = ProcessHandleCount();
  start.Open();
  finish.WaitFor(kThreads);
  const std::size_t handles_after = ProcessHandleCount();
  finish.Open();
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(handles_after, handles_before);
  EXPECT_EQ(unexpected.load(), 0);

  for (int t = 0; t < kThreads; ++t) {
    const std::string own = TestKeyPath("Thread" + std::to_string(t));
    EXPECT_FALSE(KeyExists(kLocalMachine, own + "\\Scratch", KEY_WOW64_64KEY));
    EXPECT_EQ(ValueCount(kLocalMachine, own, KEY_WOW64_64KEY), static_cast<std::size_t>(kSlots));
    for (int slot = 0; slot < kSlots; ++slot) {
      const int last = kIterations - 1 - (kIterations - 1 - slot) % kSlots;
      EXPECT_EQ(
          ReadValue(kLocalMachine, own, ("v" + std::to_string(slot)).c_str(), KEY_WOW64_64KEY),
          NumberValue(last));
    }
    EXPECT_EQ(ReadValue(kLocalMachine, TestKeyPath("Shared"), ("T" + std::to_string(t)).c_str(),
                        KEY_WOW64_64KEY),
              NumberValue(kIterations - 1));
  }
  const auto common = ReadValue(kLocalMachine, TestKeyPath("Shared"), "Common", KEY_WOW64_64KEY);
  ASSERT_TRUE(common);
  // ASSERT_TRUE has returned when there is no value.
  // NOLINTBEGIN(bugprone-unchecked-optional-access)
  ASSERT_EQ(common->data.size(), 4u);
  EXPECT_LT(common->data[0], kThreads);
  // NOLINTEND(bugprone-unchecked-optional-access)
  EXPECT_EQ(KeyExists(kLocalMachine, TestKeyPath(), KEY_WOW64_32KEY), RegistryViews() == 1);
}

}  // namespace

#include "Engine/core/Log.h"
#include "Engine/core/Task.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A gate the test opens to let blocked task bodies finish.
struct Gate {
  std::mutex mutex;
  std::condition_variable condition;
  bool open = false;
  int waiting = 0;
  int running = 0;
  int maxRunning = 0;

  void Enter() {
    std::unique_lock lock(mutex);
    ++waiting;
    ++running;
    maxRunning = std::max(maxRunning, running);
    condition.notify_all();
    condition.wait(lock, [&] { return open; });
    --running;
  }
  bool WaitForWaiting(int count) {
    std::unique_lock lock(mutex);
    return condition.wait_for(lock, 5s, [&] { return waiting >= count; });
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    condition.notify_all();
  }
};

Gate* gate = nullptr;
// Every gate stays alive to the end (a detached worker may still be leaving
// one), reachable from here so the leak checker does not count it.
std::vector<Gate*>* allGates = new std::vector<Gate*>;

// The work record: a static body returning a heap int, and a destructor the
// tests can count.
std::atomic<int> liveRecords = 0;
struct Work {
  int value = 0;
  bool wait = false;
  bool fail = false;
  Work() { ++liveRecords; }
  Work(const Work& other) : value(other.value), wait(other.wait), fail(other.fail) { ++liveRecords; }
  Work& operator=(const Work&) = default;
  ~Work() { --liveRecords; }

  static void* Run(Work* work) {
    if (work->wait) gate->Enter();
    if (work->fail) zel::FatalError("task failed: " + std::to_string(work->value));
    return work->value < 0 ? nullptr : new int(work->value * 2);
  }
};

// A record whose body is a member function.
struct MemberWork {
  std::string text;
  void* Run() { return new std::string(text + "!"); }
};

int Take(void* result) {
  int* value = static_cast<int*>(result);
  int out = *value;
  delete value;
  return out;
}

// Set once any test of the fixture has run: ids only start at 0 in a fresh process.
bool tasksStartedBefore = false;

class TaskTest : public ::testing::Test {
protected:
  void SetUp() override {
    zel::test::BecomeMainThread();
    gate = new Gate;
    allGates->push_back(gate);
    Task_Init();
  }
  void TearDown() override {
    gate->Open();
    Task_Shutdown();
    tasksStartedBefore = true;
  }
};

} // namespace

// Each ctest case runs in a process of its own, so this one sees the first id.
TEST_F(TaskTest, IdsCountUpFromZeroAndAreNeverReused) {
  Work work;
  work.value = 1;
  const int64_t first = zel::Task::Start(work);
  EXPECT_EQ(Take(zel::Task::FetchResult(first)), 2);
  const int64_t second = zel::Task::Start(work);
  const int64_t third = zel::Task::Start(work);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(third, first + 2);
  if (!tasksStartedBefore) {
    EXPECT_EQ(first, 0);
  }
  Take(zel::Task::FetchResult(third));
  Take(zel::Task::FetchResult(second));
}

TEST_F(TaskTest, PollingBlockingFetchAndTheRecordsLife) {
  Work work;
  work.value = 21;
  work.wait = true;
  const int64_t id = zel::Task::Start(work);
  work.value = 0; // the task has its own copy
  ASSERT_TRUE(gate->WaitForWaiting(1));
  EXPECT_FALSE(zel::Task::IsDone(id));
  gate->Open();
  EXPECT_EQ(Take(zel::Task::FetchResult(id)), 42); // blocks until stored
  EXPECT_FALSE(zel::Task::IsDone(id));              // the record is gone
  EXPECT_EQ(liveRecords, 1);                        // the copy was deleted on the worker

  Work empty;
  empty.value = -1;
  const int64_t nullId = zel::Task::Start(empty);
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (!zel::Task::IsDone(nullId) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(zel::Task::IsDone(nullId));
  EXPECT_EQ(zel::Task::FetchResult(nullId), nullptr);
  EXPECT_FALSE(zel::Task::IsDone(nullId));

  MemberWork member;
  member.text = "hi";
  auto* text = static_cast<std::string*>(zel::Task::FetchResult(zel::Task::Start(member)));
  EXPECT_EQ(*text, "hi!");
  delete text;
}

TEST_F(TaskTest, TwoRunAtOnceAndTheThirdWaitsItsTurn) {
  Work work;
  work.wait = true;
  int64_t ids[3];
  for (int i = 0; i < 3; ++i) {
    work.value = 10 + i;
    ids[i] = zel::Task::Start(work);
  }
  ASSERT_TRUE(gate->WaitForWaiting(2));
  std::this_thread::sleep_for(50ms);
  {
    std::lock_guard lock(gate->mutex);
    EXPECT_EQ(gate->waiting, 2); // only the two pool-0 workers run tasks
  }
  gate->Open();
  // Fetched out of order: each result is stored with its own id.
  EXPECT_EQ(Take(zel::Task::FetchResult(ids[2])), 24);
  EXPECT_EQ(Take(zel::Task::FetchResult(ids[0])), 20);
  EXPECT_EQ(Take(zel::Task::FetchResult(ids[1])), 22);
  EXPECT_EQ(gate->maxRunning, 2);
}

TEST_F(TaskTest, AnUnknownIdIsReportedAndGivesNull) {
  zel::test::LogCapture log;
  EXPECT_EQ(zel::Task::FetchResult(987654), nullptr);
  EXPECT_TRUE(log.Contains("Could not find a task with ID: 987654."));
  EXPECT_FALSE(zel::Task::IsDone(987654));
}

TEST_F(TaskTest, AFatalErrorInATaskIsRaisedWhereTheResultIsFetched) {
  zel::test::LogCapture log;
  Work work;
  work.value = 7;
  work.fail = true;
  const int64_t id = zel::Task::Start(work);
  try {
    zel::Task::FetchResult(id);
    ADD_FAILURE() << "nothing raised";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "task failed: 7");
  }
  EXPECT_FALSE(zel::Task::IsDone(id));
  EXPECT_EQ(liveRecords, 1); // the copy was still cleaned up
  // The worker survived: the pool still runs tasks.
  work.fail = false;
  EXPECT_EQ(Take(zel::Task::FetchResult(zel::Task::Start(work))), 14);
}

TEST_F(TaskTest, ShutdownCountsWorkersAndUnfetchedResults) {
  Work work;
  work.value = 3;
  const int64_t id = zel::Task::Start(work);
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (!zel::Task::IsDone(id) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  {
    zel::test::LogCapture log;
    Task_Shutdown();
    EXPECT_TRUE(log.Contains("Killing threads"));
    EXPECT_TRUE(log.Contains("4 worker threads terminated successfully."));
    EXPECT_TRUE(log.Contains("1 thread tasks completed but not retrieved.  Potential memory leaked."));
  }
  EXPECT_EQ(Take(zel::Task::FetchResult(id)), 6);
  Task_Init(); // for TearDown
}

TEST_F(TaskTest, ShutdownWhileATaskRunsDoesNotWaitForIt) {
  Work work;
  work.wait = true;
  work.value = 5;
  const int64_t id = zel::Task::Start(work);
  ASSERT_TRUE(gate->WaitForWaiting(1));
  const auto started = std::chrono::steady_clock::now();
  Task_Shutdown(); // waiting for the task would never return: the gate opens only below
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  gate->Open(); // the detached worker finishes and stores its result
  EXPECT_EQ(Take(zel::Task::FetchResult(id)), 10);
  Task_Init();
}

TEST(TaskExit, AFatalErrorAfterTheWorkersStartedExitsPromptly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EXIT(
      {
        zel::test::BecomeMainThread();
        Task_Init();
        alarm(5); // a hang ends by SIGALRM, not by exit code 1
        try {
          zel::FatalError("fatal after the workers started");
        } catch (const std::exception&) {
          std::exit(1);
        }
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s); // under the child's alarm, with room for a loaded machine
}

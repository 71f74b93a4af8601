/*
 * Checks zel::Stopwatch. Each Start/Stop pair adds a lap, the getters sum the laps as nanoseconds,
 * milliseconds or seconds, and Reset empties them. Misuse, such as a second Start or reading while
 * recording, logs a message and leaves the laps as they were. StopwatchRegistry holds watches
 * reached by integer ID through the zel::Debug functions, which log unknown IDs, except
 * GetStopwatch, which raises a fatal error instead.
 */
#include "Engine/core/Stopwatch.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {
class StopwatchTest : public ::testing::Test {
protected:
  void SetUp() override { zel::test::BecomeMainThread(); }
};

// The message logged whenever time is read while the watch is still recording.
const char* kRunning =
    "Please stop recording a stopwatch before requesting time. (this debug message is going to add a ton of time)";
} // namespace

TEST_F(StopwatchTest, LapsAddUpAndResetClearsThem) {
  using Clock = std::chrono::steady_clock;
  zel::Stopwatch watch;
  const Clock::time_point begin = Clock::now();
  watch.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  watch.Stop();
  // The gap is not counted; it is timed here so the bound holds however
  // late a loaded machine wakes the sleeps.
  const Clock::time_point gapBegin = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const Clock::duration gap = Clock::now() - gapBegin;
  watch.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  watch.Stop();
  const Clock::duration total = Clock::now() - begin;
  ASSERT_EQ(watch.Laps().size(), 2u);
  const int64_t sum = watch.Laps()[0].count() + watch.Laps()[1].count();
  EXPECT_EQ(watch.GetNanoseconds(), sum);
  // At least the 2 and 3 ms slept inside the laps; the upper bound is the whole span minus the
  // gap, which no lap counts.
  EXPECT_GE(watch.GetMilliseconds(), 5.0);
  EXPECT_LE(watch.GetNanoseconds(), std::chrono::duration_cast<std::chrono::nanoseconds>(total - gap).count());
  // Seconds and milliseconds are the same lap sum in two scales.
  EXPECT_DOUBLE_EQ(watch.GetSeconds() * 1000.0, watch.GetMilliseconds());
  watch.Reset();
  EXPECT_EQ(watch.GetMilliseconds(), 0.0);
}

TEST_F(StopwatchTest, MisuseIsReportedAndChangesNothing) {
  zel::test::LogCapture log;
  zel::Stopwatch watch;
  watch.Stop(); // without Start: no lap, no message
  EXPECT_TRUE(watch.Laps().empty());
  EXPECT_EQ(log.Text(), "");

  watch.Start();
  watch.Start();
  EXPECT_TRUE(log.Contains("Stopwatch already recording. (this debug message is going to add a ton of time)"));
  EXPECT_TRUE(watch.IsRecording());

  log.Clear();
  // Reading while recording logs kRunning and returns 0 rather than a partial time.
  EXPECT_EQ(watch.GetNanoseconds(), 0);
  EXPECT_TRUE(log.Contains(kRunning));
  log.Clear();
  watch.PrintSeconds();
  EXPECT_TRUE(log.Contains(kRunning));
  // PrintSeconds still prints the 0 it was given.
  EXPECT_TRUE(log.Contains("s: 0.000000\n"));
  watch.Stop();
  EXPECT_EQ(watch.Laps().size(), 1u);
}

TEST_F(StopwatchTest, PrintFormats) {
  zel::test::LogCapture log;
  zel::Stopwatch watch;
  watch.PrintNanoseconds();
  watch.PrintMilliseconds();
  watch.PrintSeconds();
  // Each print is one log line with the capture's stamp prefix; only the milliseconds line has no
  // unit label.
  EXPECT_EQ(log.Text(), "[3:7:9] ns: 0\n[3:7:9] 0.000000\n[3:7:9] s: 0.000000\n");
}

TEST_F(StopwatchTest, RegistryByIdAndItsErrors) {
  zel::test::LogCapture log;
  zel::StopwatchRegistry.clear();
  zel::Debug::CreateStopwatch(3);
  // CreateStopwatch(3) makes IDs 0 through 3 exist, so the registry holds four watches.
  EXPECT_EQ(zel::StopwatchRegistry.size(), 4u);
  zel::Debug::StartStopwatch(4);
  EXPECT_TRUE(log.Contains("No stopwatch with ID: 4"));
  zel::Debug::StartStopwatch(-1);
  // ID 4 is one past the last and -1 is below the range; both only log a message.
  EXPECT_TRUE(log.Contains("No stopwatch with ID: -1"));

  zel::Debug::StartStopwatch(2);
  zel::Debug::StopStopwatch(2);
  EXPECT_EQ(zel::Debug::GetStopwatch(2).Laps().size(), 1u);
  zel::Debug::CreateStopwatch(2); // existing: reset
  EXPECT_TRUE(zel::Debug::GetStopwatch(2).Laps().empty());
  // Creating an existing ID resets it in place and does not grow the registry.
  EXPECT_EQ(zel::StopwatchRegistry.size(), 4u);

  log.Clear();
  zel::Debug::PrintStopwatchNanoseconds(0);
  EXPECT_TRUE(log.Contains("ns: 0"));
  try {
    zel::Debug::GetStopwatch(9);
    ADD_FAILURE() << "no fatal error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "No stopwatch with ID: 9");
  }
  // Cleared so that later tests start with an empty registry.
  zel::StopwatchRegistry.clear();
}

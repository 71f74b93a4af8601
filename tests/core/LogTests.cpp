#include "Engine/core/Log.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using zel::test::LogCapture;

namespace {
class LogTest : public ::testing::Test {
protected:
  void SetUp() override {
    zel::test::BecomeMainThread();
    zel::warningsEnabled = true;
    zel::errorsEnabled = true;
  }
  void TearDown() override {
    zel::warningsEnabled = true;
    zel::errorsEnabled = true;
  }
  static std::string LastConsoleLine() { return zel::CommandConsole::output[zel::CommandConsole::output.Count() - 1]; }
};
} // namespace

TEST_F(LogTest, TimestampUsesATwelveHourClockWithoutLeadingZeros) {
  struct Case {
    int h, m, s;
    const char* prefix;
  } cases[] = {{0, 5, 9, "[12:5:9] "}, {12, 30, 0, "[12:30:0] "}, {13, 0, 7, "[1:0:7] "}, {3, 7, 9, "[3:7:9] "}};
  LogCapture log;
  for (const Case& c : cases) {
    zel::SetLogClock([&] {
      std::tm t{};
      t.tm_hour = c.h;
      t.tm_min = c.m;
      t.tm_sec = c.s;
      return t;
    });
    log.Clear();
    zel::PrintTimestamp();
    EXPECT_EQ(log.Text(), c.prefix);
  }
}

TEST_F(LogTest, LevelsWriteColoursAndConsoleTags) {
  struct Case {
    void (*fn)(const std::string&);
    const char* out;
    const char* console;
  } cases[] = {
      {zel::Print, "[3:7:9] hello\n", "hello"},
      {zel::PrintSuccess, "[3:7:9] \x1b[32mhello\x1b[0m\n", "<c(0, 1, .5)>hello<c(1, 1, 1)>"},
      {zel::PrintWarning, "[3:7:9] \x1b[33mhello\x1b[0m\n", "<c(1, 1, .3)>hello<c(1, 1, 1)>"},
      {zel::PrintError, "[3:7:9] \x1b[31mhello\x1b[0m\n", "<c(1, .5, .5)>hello<c(1, 1, 1)>"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    c.fn("hello");
    EXPECT_EQ(log.Text(), c.out);
    EXPECT_EQ(LastConsoleLine(), c.console);
  }
  LogCapture log;
  zel::Print("");
  EXPECT_EQ(log.Text(), "[3:7:9] \n");
  EXPECT_EQ(LastConsoleLine(), "");
}

TEST_F(LogTest, MutedLevelsWriteNothingAndKeepTheHistory) {
  LogCapture log;
  zel::PrintError("before mute");
  size_t before = zel::ErrorHistory.Count();
  std::string newest = zel::ErrorHistory[zel::ErrorHistory.Count() - 1];
  log.Clear();
  zel::warningsEnabled = false;
  zel::errorsEnabled = false;
  zel::PrintWarning("w");
  zel::PrintError("e");
  EXPECT_EQ(log.Text(), "");
  EXPECT_EQ(zel::ErrorHistory.Count(), before);
  EXPECT_EQ(zel::ErrorHistory[zel::ErrorHistory.Count() - 1], newest);
  // A fatal error still shows its box and throws.
  EXPECT_THROW(zel::FatalError("still fatal"), std::runtime_error);
  ASSERT_EQ(zel::test::Dialogs().errorBoxes.size(), 1u);
  EXPECT_EQ(zel::test::Dialogs().errorBoxes[0].caption, "ZelEngine : Crash");
}

TEST_F(LogTest, ErrorHistoryKeepsTheLastTen) {
  LogCapture log;
  for (int i = 0; i < 11; ++i) zel::PrintError("error " + std::to_string(i));
  ASSERT_EQ(zel::ErrorHistory.Count(), 10u);
  EXPECT_EQ(zel::ErrorHistory[0], "error 1");
  EXPECT_EQ(zel::ErrorHistory[9], "error 10");
  EXPECT_EQ(zel::Debug::FormatErrorHistory(1).substr(0, 10), "- error 1\n");
  std::string greentext = zel::Debug::FormatErrorHistory(2);
  EXPECT_EQ(greentext.substr(0, 17), "> be me\n> error 1");
  EXPECT_NE(greentext.find("\n> tfw error 10"), std::string::npos);
}

TEST_F(LogTest, FatalErrorLogsShowsTheHistoryAndThrows) {
  LogCapture log;
  zel::PrintError("earlier");
  try {
    zel::FatalError("boom");
    FAIL() << "FatalError returned";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "boom");
  }
  EXPECT_TRUE(log.Contains("\x1b[31mboom\x1b[0m"));
  ASSERT_EQ(zel::test::Dialogs().errorBoxes.size(), 1u);
  const std::string& text = zel::test::Dialogs().errorBoxes[0].text;
  EXPECT_EQ(text.rfind("boom\n---------- error history ----------\n", 0), 0u);
  EXPECT_NE(text.find("- earlier\n- boom"), std::string::npos);
}

TEST_F(LogTest, WorkerLinesAreQueuedAndFlushedInOrder) {
  LogCapture log;
  std::thread worker([] {
    zel::Print("one");
    zel::PrintError("two");
    zel::PrintSuccess("three");
  });
  worker.join();
  EXPECT_EQ(log.Text(), "");
  // The error entered the history when it was logged.
  EXPECT_EQ(zel::ErrorHistory[zel::ErrorHistory.Count() - 1], "two");
  zel::FlushQueuedPrints();
  EXPECT_EQ(log.Text(), "[3:7:9] one\n[3:7:9] \x1b[31mtwo\x1b[0m\n[3:7:9] \x1b[32mthree\x1b[0m\n");
  EXPECT_EQ(LastConsoleLine(), "<c(0, 1, .5)>three<c(1, 1, 1)>");
  EXPECT_TRUE(zel::printQueue.empty());
}

TEST_F(LogTest, ConcurrentErrorsAllReachTheHistory) {
  LogCapture log;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 25; ++i) zel::PrintError("worker error");
    });
  for (int i = 0; i < 25; ++i) zel::PrintError("main error");
  for (auto& t : threads) t.join();
  EXPECT_EQ(zel::ErrorHistory.Count(), 10u);
  zel::FlushQueuedPrints();
}

TEST_F(LogTest, OptionalCrashReportsWithTheHint) {
  LogCapture log;
  zel::Debug::OptionalCrash("odd");
  EXPECT_EQ(log.Text(), "[3:7:9] \x1b[31modd [set 'Debug::optionalCrashes = true' to cause this to crash and show you "
                        "where the problem occurs!]\x1b[0m\n");
  EXPECT_EQ(LastConsoleLine(), "<c(1, .5, .5)>odd<c(1, 1, 1)>");
}

// The console's output ring cannot be emptied, so every test that logs does
// so in a forked child (a death test of the "fast" style shares the parent's
// folder and state). Nothing in this program logs in the parent process.
#include "Engine/core/CrashLog.h"
#include "Engine/core/Log.h"
#include "Engine/core/Time.h"
#include "Engine/platform/Platform.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using zel::CheckpointId;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Golden(const char* name) { return ReadFile(zel::test::DataFolder() / "core" / "crashlog" / name); }

class CrashLogTest : public ::testing::Test {
protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "fast");
    previous = fs::current_path();
    fs::current_path(dir.Path());
    zel::SetCrashMessage("no exception");
    zel::frameCount = 0;
    zel::applicationTime = 0.0;
    std::memset(zel::crashGpuName, 0, sizeof zel::crashGpuName);
    zel::ResetCheckpoints();
  }
  void TearDown() override { fs::current_path(previous); }

  std::string Log() const { return ReadFile(dir.Path() / "Crash Log.txt"); }

  zel::test::TempFolder dir;
  fs::path previous;
};

} // namespace

TEST_F(CrashLogTest, WritesEverySectionInOrder) {
  ASSERT_EQ(zel::CommandConsole::output.Count(), 0u) << "a test logged in the parent process";
  EXPECT_EXIT(
      {
        zel::CommandConsole::AddOutputLine("[first line]");
        zel::CommandConsole::AddOutputLine("<c(1, .5, .5)>an error<c(1, 1, 1)>");
        zel::CommandConsole::AddOutputLine("last line");
        zel::SetCrashMessage("Vulkan init failed. Device not compatible.");
        zel::frameCount = 5'000'000'000ull; // beyond 32 bits
        zel::applicationTime = 12.5;
        char name[256] = "llvmpipe (LLVM 15.0.6, 256 bits)";
        zel::SetCrashLogGpuName(name);
        for (uint16_t id = 1; id < zel::checkpointIdCount; ++id) zel::PushCheckpoint(static_cast<CheckpointId>(id));
        zel::WriteCrashLog();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Log(), Golden("full.txt"));
}

TEST_F(CrashLogTest, EarlyCrashHasEmptySections) {
  ASSERT_EQ(zel::CommandConsole::output.Count(), 0u) << "a test logged in the parent process";
  zel::WriteCrashLog();
  EXPECT_EQ(Log(), Golden("empty.txt"));
}

TEST_F(CrashLogTest, HardwareFaultWritesTheLogAndExitsWithOne) {
  EXPECT_EXIT(
      {
        zel::platform::InstallCrashHandlers(zel::WriteCrashLogOnSignal);
        zel::ResetCheckpoints();
        zel::PushCheckpoint(CheckpointId::flBeginFrame);
        zel::PushCheckpoint(CheckpointId::fl_commandConsole);
        zel::PushCheckpoint(CheckpointId::fl_update);
        std::raise(SIGSEGV);
      },
      ::testing::ExitedWithCode(1), "");
  const std::string log = Log();
  EXPECT_TRUE(log.starts_with("Fatal Error: no exception\n")) << log;
  EXPECT_NE(log.find("[checkpoint] flBeginFrame\n[checkpoint] fl_commandConsole\n[checkpoint] fl_update\n"
                     "[checkpoint] FAILURE\n\n----- end checkpoints -----\n\n"),
            std::string::npos)
      << log;
}

TEST_F(CrashLogTest, MessageIsCutTo255Characters) {
  const std::string longText(300, 'x');
  zel::SetCrashMessage(longText);
  EXPECT_EQ(std::strlen(zel::crashMessage), 255u);
  zel::WriteCrashLog();
  EXPECT_TRUE(Log().starts_with("Fatal Error: " + std::string(255, 'x') + "\nFrame #: 0\n"));

  zel::SetCrashMessage("");
  zel::WriteCrashLog();
  EXPECT_TRUE(Log().starts_with("Fatal Error: \nFrame #: "));
}

TEST_F(CrashLogTest, GpuNameWithoutTerminatorReadsNotAvailable) {
  char unterminated[256];
  std::memset(unterminated, 'G', sizeof unterminated);
  zel::SetCrashLogGpuName(unterminated);
  zel::WriteCrashLog();
  EXPECT_NE(Log().find("\nGpu: N/A\n"), std::string::npos);
}

TEST_F(CrashLogTest, ApplicationTimeHasSixDecimalsAndAtMost19Characters) {
  struct Case {
    double time;
    const char* text;
  } cases[] = {{0.1234567, "0.123457"}, {3600.0, "3600.000000"}, {1e15, "1000000000000000.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    zel::applicationTime = c.time;
    zel::WriteCrashLog();
    EXPECT_NE(Log().find(std::string("\nApplication time: ") + c.text + "\n\n"), std::string::npos) << Log();
  }
}

TEST_F(CrashLogTest, OlderLogIsReplaced) {
  std::ofstream("Crash Log.txt") << "an older crash\n";
  zel::WriteCrashLog();
  EXPECT_TRUE(Log().starts_with("Fatal Error: no exception\n"));
  EXPECT_EQ(Log().find("an older crash"), std::string::npos);
}

TEST_F(CrashLogTest, UnwritableLogIsSkippedQuietly) {
  fs::create_directories(dir.Path() / "Crash Log.txt" / "inside"); // neither deletable nor openable as a file
  zel::WriteCrashLog();
  EXPECT_TRUE(fs::is_directory(dir.Path() / "Crash Log.txt" / "inside"));
}

TEST(Checkpoints, FullListKeepsItsLengthAndTheNewestId) {
  zel::ResetCheckpoints();
  for (int i = 1; i <= 600; ++i) zel::PushCheckpoint(static_cast<CheckpointId>(i % zel::checkpointIdCount));
  EXPECT_EQ(zel::checkpoints.count, 512);
  EXPECT_EQ(zel::checkpoints.ids[510], static_cast<CheckpointId>(511 % zel::checkpointIdCount));
  EXPECT_EQ(zel::checkpoints.ids[511], static_cast<CheckpointId>(600 % zel::checkpointIdCount));

  zel::ResetCheckpoints();
  EXPECT_EQ(zel::checkpoints.count, 0);
  zel::PushCheckpoint(CheckpointId::flBeginFrame);
  EXPECT_EQ(zel::checkpoints.count, 1);
  EXPECT_EQ(zel::checkpoints.ids[0], CheckpointId::flBeginFrame);
}

TEST(Checkpoints, NamesOutsideTheTableAreUnknown) {
  EXPECT_STREQ(zel::CheckpointName(CheckpointId::FAILURE), "FAILURE");
  EXPECT_STREQ(zel::CheckpointName(CheckpointId::flBlittingFrameUpdate), "flBlittingFrameUpdate");
  EXPECT_STREQ(zel::CheckpointName(static_cast<CheckpointId>(27)), "unknown");
}

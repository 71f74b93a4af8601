// The console in the engine under Xvfb with lavapipe, validation on: opened by
// the injected grave-accent key, a typed command run with Enter, the panel and
// its text in the window's pixels, and the input given back on closing.
#include "tests/support/EngineHarness.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using zel::test::harness::AppRun;

TEST(ConsoleGpu, OpensRunsATypedCommandAndGivesTheInputBack) {
  zel::test::TempFolder folder;
  const AppRun run = zel::test::harness::RunEngineApp(ZEL_CONSOLE_APP, ZEL_TEST_PACK, folder.Path().string(), "console");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(run.Has("app: gave up")) << run.output;
  for (const std::string& line : run.UnexpectedErrors()) ADD_FAILURE() << "unexpected: " << line;

  EXPECT_TRUE(run.Has("app: open yes")) << run.output;
  EXPECT_TRUE(run.Has("app: blocked yes")) << run.output;
  EXPECT_TRUE(run.Has("app: prompt > echo hi")) << run.output;
  EXPECT_TRUE(run.Has("app: output > echo hi | echo says: hi")) << run.output;
  EXPECT_TRUE(run.Has("app: after close open no")) << run.output;
  EXPECT_TRUE(run.Has("app: w held yes")) << run.output;

  // The clear colour (64, 128, 191) shows while closed. The panel is 80 % black,
  // blended in linear space: 191 becomes about 91; the prompt bar lies over the
  // panel, so twice: about 40.
  const auto closed = run.ProbeValue("closed");
  const auto panel = run.ProbeValue("panel");
  const auto bar = run.ProbeValue("prompt bar");
  const auto reopened = run.ProbeValue("reopened");
  ASSERT_TRUE(closed && panel && bar && reopened) << run.output;
  EXPECT_NEAR(closed->b, 191, 6);
  EXPECT_NEAR(panel->b, 91, 8) << run.output;
  EXPECT_NEAR(bar->b, 40, 8) << run.output;
  EXPECT_NEAR(reopened->b, 191, 6) << run.output;

  // White text over part of the panel.
  int light = 0;
  for (int i = 0; i < 24; ++i)
    for (int j = 0; j < 12; ++j) {
      const auto value = run.ProbeValue("text" + std::to_string(i) + "_" + std::to_string(j));
      ASSERT_TRUE(value) << run.output;
      if (value->r > 150 && value->g > 150 && value->b > 150) ++light;
    }
  EXPECT_GT(light, 5) << run.output;
}

TEST(ConsoleGpu, QuitShutsDownCleanlyAndExitsWithZero) {
  zel::test::TempFolder folder;
  const AppRun run = zel::test::harness::RunEngineApp(ZEL_CONSOLE_APP, ZEL_TEST_PACK, folder.Path().string(), "quit");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Has("quiting...")) << run.output;
  EXPECT_TRUE(run.Has("Bye! <3")) << run.output;
  EXPECT_FALSE(run.Has("app: start returned")) << run.output; // the process ends inside the command
  for (const std::string& line : run.UnexpectedErrors()) ADD_FAILURE() << "unexpected: " << line;
}

TEST(ConsoleGpu, ListsThePacksFoldersAndShowsOneOfItsImages) {
  zel::test::TempFolder folder;
  const AppRun run = zel::test::harness::RunEngineApp(ZEL_CONSOLE_APP, ZEL_TEST_PACK, folder.Path().string(), "resources");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Has("app: done")) << run.output;
  // Entries as "<colour tag>] <name>": files and folders of the pack's root, then of one folder.
  EXPECT_TRUE(run.Has("] fink.png")) << run.output;
  EXPECT_TRUE(run.Has("] .engine")) << run.output;
  EXPECT_TRUE(run.Has("] Splash Screen")) << run.output;
  EXPECT_TRUE(run.Has("] hardware")) << run.output;
  EXPECT_TRUE(run.Has("Not enough arguments")) << run.output;
  EXPECT_TRUE(run.Has("File not found in resources.")) << run.output;
  EXPECT_FALSE(run.Has("Could not be loaded as a texture.")) << run.output;
  for (const std::string& line : run.UnexpectedErrors()) {
    if (line.find("Not enough arguments") == std::string::npos && line.find("File not found") == std::string::npos)
      ADD_FAILURE() << "unexpected: " << line;
  }
}

TEST(ConsoleGpu, CrashEndsWithACrashLogAndExitCodeOne) {
  zel::test::TempFolder folder;
  const AppRun run = zel::test::harness::RunEngineApp(ZEL_CONSOLE_APP, ZEL_TEST_PACK, folder.Path().string(), "crash");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  std::ifstream log(folder.Path() / "Crash Log.txt");
  ASSERT_TRUE(log) << run.output;
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("What did you think would happen?"), std::string::npos) << text;
}

} // namespace

// The engine's main road under Xvfb with lavapipe. Each case copies the
// start-up test application into a folder of its own with the built resource
// pack and a config.ini, runs it there and reads its exit code, output and
// config.ini.
#include "Engine/platform/Platform.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Holds one run of the start-up app. exitCode stays -1 unless RunProgram sets it. output gathers
// both of the program's streams, because Start passes the same string for each. Has is a plain
// substring search over that text, so checks don't depend on which stream a line went to.
struct AppRun {
  int exitCode = -1;
  std::string output;
  bool Has(const std::string& text) const { return output.find(text) != std::string::npos; }
};

// Each test gets a fresh TempFolder. SetUp copies the application and the test resource pack into
// it, naming the pack "resources.brelk", so the program runs beside its own config.ini and crash
// log.
class StartupGpuTest : public ::testing::Test {
protected:
  void SetUp() override {
    const fs::path app = fs::path(ZEL_STARTUP_APP);
    fs::copy_file(app, folder.Path() / app.filename());
    exe = folder.Path() / app.filename();
    fs::copy_file(fs::path(ZEL_TEST_PACK), folder.Path() / "resources.brelk");
  }
  // The temporary ofstream truncates config.ini, so each call replaces the whole file and no
  // setting from an earlier loop case carries over.
  void WriteConfig(const std::string& text) { std::ofstream(folder.Path() / "config.ini") << text; }
  // Reads config.ini as the app left it after exiting. If the file is missing, the stream reads
  // nothing and an empty string comes back.
  std::string ReadConfig() const {
    std::ifstream in(folder.Path() / "config.ini");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  AppRun Start(const std::string& scenario) {
    AppRun run;
    // The scenario name is the program's only argument. The working folder is the fixture's, so
    // the app finds config.ini and resources.brelk there.
    run.exitCode = zel::platform::RunProgram({exe.string(), scenario}, folder.Path(), &run.output, &run.output);
    return run;
  }

  zel::test::TempFolder folder;
  fs::path exe;
  // Every case starts its config with this 320 x 240 window size. The resize test expects the
  // swapchain rebuilt at 200 x 150 from it.
  const std::string smallWindow = "windowRes_X=320\nwindowRes_Y=240\n";
};

TEST_F(StartupGpuTest, MainWindowCloseShutsDownSavesAndExitsWithZero) {
  WriteConfig(smallWindow);
  const AppRun run = Start("close");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Has("Compiled in Game mode! Graphics API: Vulkan 1.1"));
  // The pack's shaders were loaded and the 15 built-in pipelines made from
  // them; the splash screen (on by default) added its outline pipeline.
  EXPECT_TRUE(run.Has("app: before first frame, pipelines 16")) << run.output;
  EXPECT_TRUE(run.Has("app: default font loaded")) << run.output;
  EXPECT_TRUE(run.Has("app: shutdown hook"));
  EXPECT_TRUE(run.Has("Bye! <3"));
  EXPECT_FALSE(run.Has("app: start returned")) << "the close request ends the process inside the frame loop";
  // The close path is expected to save config.ini with a "startupAppClosed" entry; finding it
  // after exit shows the save ran before the process ended.
  EXPECT_NE(ReadConfig().find("startupAppClosed"), std::string::npos);
}

TEST_F(StartupGpuTest, SilencedWarningsAndErrorsAreNotLogged) {
  struct Case {
    const char* config;
    bool warning, error;
  } cases[] = {{"", true, true}, {"silenceWarnings=1\n", false, true}, {"silenceErrors=1\n", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    WriteConfig(smallWindow + c.config);
    const AppRun run = Start("quiet");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.Has("app: muted warning"), c.warning) << run.output;
    EXPECT_EQ(run.Has("app: muted error"), c.error) << run.output;
  }
}

TEST_F(StartupGpuTest, SecondWindowOpensAndClosesWhileTheEngineRuns) {
  WriteConfig(smallWindow);
  const AppRun run = Start("windows");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Has("app: second window index 1 id 1 windows 2")) << run.output;
  EXPECT_TRUE(run.Has("app: second window closed, fences 1")) << run.output;
  EXPECT_TRUE(run.Has("app: start returned 0")) << run.output;
  EXPECT_TRUE(run.Has("Bye! <3"));
}

TEST_F(StartupGpuTest, SetSizeRebuildsTheSwapchain) {
  WriteConfig(smallWindow);
  const AppRun run = Start("resize");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Has("rebuilt swapchain for window: 0 : 200 x 150 : ")) << run.output;
  EXPECT_TRUE(run.Has("app: rebuilt")) << run.output;
}

TEST_F(StartupGpuTest, AnEscapingExceptionOfAnyTypeWritesTheCrashLogAndExitsWithOne) {
  struct Case {
    const char* scenario;
    const char* config;
    std::string firstLine;
    const char* lastCheckpoint;
  };
  // The first two scenarios throw out of the update step (last checkpoint fl_update). One throws a
  // std::exception whose 255-character message must arrive whole; the other throws an int,
  // reported as an unknown exception. The third runs the normal close scenario but fails earlier,
  // in Graphics_Init, because useGpu=1 is rejected.
  const Case cases[] = {
      {"throw-std", "", "Fatal Error: " + std::string(255, 'x'), "fl_update"},
      {"throw-int", "", "Fatal Error: unknown exception", "fl_update"},
      {"close", "useGpu=1\n", "Fatal Error: within 'config.ini' UseGpu=1 is not a suitable Vulkan device.",
       "Graphics_Init"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario + std::string(" ") + c.config);
    // Removing the previous case's crash log keeps a stale log from satisfying this case's checks.
    fs::remove(folder.Path() / "Crash Log.txt");
    WriteConfig(smallWindow + c.config);
    const AppRun run = Start(c.scenario);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    std::ifstream log(folder.Path() / "Crash Log.txt");
    std::string firstLine;
    // The first line holds only the fatal message; the checkpoint trail follows in the rest of the
    // file.
    std::getline(log, firstLine);
    EXPECT_EQ(firstLine, c.firstLine);
    std::stringstream rest;
    rest << log.rdbuf();
    // The step that was running is the last checkpoint before FAILURE.
    const std::string tail = "[checkpoint] " + std::string(c.lastCheckpoint) + "\n[checkpoint] FAILURE";
    EXPECT_NE(rest.str().find(tail), std::string::npos) << rest.str();
  }
}

TEST_F(StartupGpuTest, ValidationLayersReportNoError) {
  // useGpu=0 selects the first device explicitly, which the "CFG: using gpu 0." line confirms
  // before any skip.
  WriteConfig(smallWindow + "vulkanValidationLayers=1\nuseGpu=0\n");
  const AppRun run = Start("all");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Has("CFG: using gpu 0."));
  // Without an installed layer, "Validation Layer:" could never appear and the check below would
  // pass vacuously, so the test skips instead.
  if (!run.Has("Vulkan Validation Layers enabled.")) GTEST_SKIP() << "no validation layer installed";
  EXPECT_FALSE(run.Has("Validation Layer:")) << run.output;
  EXPECT_TRUE(run.Has("app: rebuilt")) << run.output;
}

} // namespace

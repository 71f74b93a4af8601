// The UI on screen, run in the engine under Xvfb with lavapipe, validation on.
#include "tests/support/EngineHarness.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using zel::test::harness::AppRun;
using zel::test::harness::Rgb;

class UiGpuTest : public ::testing::Test {
protected:
  AppRun Run(const std::string& scenario, const std::string& extraConfig = "", const char* pack = ZEL_TEST_PACK) {
    return zel::test::harness::RunEngineAppCleanly(ZEL_UI_APP, pack, folder.Path().string(), scenario, extraConfig);
  }
  zel::test::TempFolder folder;
};

bool Near(const Rgb& a, const Rgb& b, int tolerance = 6) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

const Rgb background{64, 128, 191};

TEST_F(UiGpuTest, ALayoutIsBuiltAndEachElementFoundByName) {
  const AppRun run = Run("layout");
  EXPECT_TRUE(run.Has("app: element logo found logo")) << run.output;
  EXPECT_TRUE(run.Has("app: element caption found caption")) << run.output;
  EXPECT_TRUE(run.Has("app: element corner found corner")) << run.output;
  EXPECT_TRUE(run.Has("app: element missing absent")) << run.output;
  EXPECT_TRUE(run.Has("app: caption parent logo")) << run.output;
  const auto corner = run.ProbeValue("background");
  ASSERT_TRUE(corner) << run.output;
  EXPECT_TRUE(Near(*corner, background)) << run.output;
  int drawn = 0;
  for (int i = 0; i <= 10; ++i) {
    const auto value = run.ProbeValue("row" + std::to_string(i));
    ASSERT_TRUE(value) << run.output;
    if (!Near(*value, background, 30)) ++drawn;
  }
  EXPECT_GE(drawn, 2) << "the logo crosses the middle row\n" << run.output;
}

TEST_F(UiGpuTest, HoveringAButtonLightensItsFace) {
  const AppRun run = Run("button");
  const auto idle = run.ProbeValue("idle");
  const auto hover = run.ProbeValue("hover");
  ASSERT_TRUE(idle && hover) << run.output;
  EXPECT_FALSE(Near(*idle, background)) << "the button is drawn\n" << run.output;
  EXPECT_GT(hover->r, idle->r + 20) << run.output;
  EXPECT_TRUE(run.Has("app: held offset 0.000000 -0.020000")) << run.output;
  EXPECT_TRUE(run.Has("app: released offset 0.000000 0.000000")) << run.output;
}

TEST_F(UiGpuTest, AListenerTurnsTheInjectedMouseIntoEvents) {
  const AppRun run = Run("listener");
  const std::string events[] = {"app: event hoverEnter", "app: event downInside", "app: event upInside",
                                "app: event click", "app: event hoverExit"};
  size_t at = 0;
  for (const std::string& event : events) {
    const size_t found = run.output.find(event, at);
    ASSERT_NE(found, std::string::npos) << event << " in order\n" << run.output;
    at = found;
    EXPECT_EQ(run.Count(event), 1u) << event;
  }
  EXPECT_FALSE(run.Has("app: event downOutside")) << run.output;
}

TEST_F(UiGpuTest, ClosingTheWindowDuringTheSplashSkipsTheApplicationsShutdownHook) {
  const AppRun run = Run("splashclose", "splashScreen=1\n");
  EXPECT_TRUE(run.Has("Bye! <3")) << run.output;
  EXPECT_FALSE(run.Has("app: shutdown hook")) << run.output;
  EXPECT_FALSE(run.Has("app: first frame time")) << "the application never started\n" << run.output;
}

TEST_F(UiGpuTest, TheConfiguredSplashRunsAndHandsTheFrameLoopBack) {
  // splashScreen=2 selects style 2: the logo on dark red, fading to black.
  const AppRun run = Run("splash", "splashScreen=2\n");
  EXPECT_TRUE(run.Has("app: before splash")) << run.output;
  EXPECT_TRUE(run.Has("app: splash state set")) << run.output;
  const auto corner = run.ProbeValue("splashCorner");
  const auto faded = run.ProbeValue("fadedCorner");
  ASSERT_TRUE(corner && faded) << run.output;
  EXPECT_TRUE(Near(*corner, Rgb{92, 30, 31})) << run.output;
  EXPECT_LT(faded->r, 40) << "the overlay is nearly opaque black\n" << run.output;
  EXPECT_TRUE(run.Has("app: main camera empty")) << run.output;
  EXPECT_TRUE(run.Has("app: splash running no")) << run.output;
  const size_t at = run.output.find("app: first frame time ");
  ASSERT_NE(at, std::string::npos) << run.output;
  EXPECT_LT(std::stod(run.output.substr(at + 22)), 0.001) << run.output;
  const size_t frame = run.output.find("app: frame 1 time ");
  ASSERT_NE(frame, std::string::npos) << run.output;
  EXPECT_LT(std::stod(run.output.substr(frame + 18)), 1.0) << run.output;
}

TEST_F(UiGpuTest, AMissingLogoIsReportedAndTheSplashStillRuns) {
  const AppRun run = zel::test::harness::RunEngineApp(ZEL_UI_APP, ZEL_NOLOGO_PACK, folder.Path().string(), "splash",
                                                      "splashScreen=1\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Has("File: '.engine/Splash Screen/zel.png' not found!")) << run.output;
  EXPECT_TRUE(run.Has("Splash screen: no logo image '.engine/Splash Screen/zel.png'; the splash runs without it."))
      << run.output;
  const auto faded = run.ProbeValue("fadedCorner");
  ASSERT_TRUE(faded) << "the splash ran its full time\n" << run.output;
  EXPECT_TRUE(run.Has("app: first frame time 0.000000")) << run.output;
  for (const std::string& line : run.UnexpectedErrors({"not found!", "no logo image"}))
    ADD_FAILURE() << "unexpected: " << line;
}

} // namespace

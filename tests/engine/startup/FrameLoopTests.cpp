// The frame loop on an injected clock and event pump: the frame-rate cap,
// the clamped and scaled delta, the clocks, the stage and checkpoint order,
// the end-of-frame work; and the start-up paths that need no window.
#include "Engine/core/Callbacks.h"
#include "Engine/core/Config.h"
#include "Engine/core/CrashLog.h"
#include "Engine/engine/EngineMain.h"
#include "Engine/core/Registries.h"
#include "Engine/core/Time.h"
#include "Engine/core/Zel.h"
#include "Engine/scene/Scene.h"
#include "Engine/vulkan/VulkanContext.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

namespace {

using namespace zel;

// The clock the loop reads through FakeClock; only FakePump moves it forward, so time passes only
// when the loop pumps events.
double fakeNow = 0;
double pumpStep = 0;
int pumps = 0;
// With -1 the pump never sets the stop flag, because the counter only counts up from 1.
int stopAfterPumps = -1;
bool stopFlag = false;
std::vector<double> deltas;
std::vector<std::vector<CheckpointId>> frameCheckpoints;
int framesToRun = 0;

double FakeClock() { return fakeNow; }
void FakePump() {
  fakeNow += pumpStep;
  if (++pumps == stopAfterPumps) stopFlag = true;
}
// Installed as the frame callback: it records each frame's delta and stops the loop once
// framesToRun deltas are stored, so deltas must be cleared between runs that expect a fresh count.
void RecordFrame() {
  deltas.push_back(deltaTime);
  if (static_cast<int>(deltas.size()) >= framesToRun) stopFlag = true;
}

// Copies the first count ids, which are the checkpoints recorded so far in the current frame.
std::vector<CheckpointId> CurrentCheckpoints() {
  return {checkpoints.ids.begin(), checkpoints.ids.begin() + checkpoints.count};
}

class FrameLoopTest : public ::testing::Test {
protected:
  // All this state is global and shared by every test, so the fake clock and pump are installed
  // and every time setting is reset before each test.
  void SetUp() override {
    test::BecomeMainThread();
    SetFrameClock(FakeClock);
    SetEventPump(FakePump);
    fakeNow = 0;
    pumpStep = 0.001;
    pumps = 0;
    stopAfterPumps = -1;
    stopFlag = false;
    deltas.clear();
    framesToRun = 1;
    deltaTime = applicationTime = 0;
    shaderTime = 0;
    frameCount = 0;
    timeScale = 1;
    // No clamp unless a test lowers it.
    maxDeltaTime = std::numeric_limits<double>::max();
    frameInterval = 1.0 / 1500.0;
    Zel::quitRequested = false;
    // Points the settings save at the temporary folder, where the end-of-frame test reads
    // config.ini.
    Zel::dataFolder = folder.Path();
    callbacks::frameUpdate = RecordFrame;
  }
  void TearDown() override {
    SetFrameClock(nullptr);
    SetEventPump(nullptr);
    callbacks::frameUpdate = nullptr;
    Zel::quitRequested = false;
    Zel::dataFolder = "./";
    Config::dirty = false;
    frameInterval = 1.0 / 1500.0;
    maxDeltaTime = std::numeric_limits<double>::max();
    timeScale = 1;
    for (Window* w : vkContext.windows) delete w;
    vkContext.windows.clear();
    vkContext.mainWindow = nullptr;
  }
  // FrameLoop runs until something sets stopFlag: RecordFrame, FakePump or a test's own callback.
  void Run(int frames) {
    framesToRun = frames;
    stopFlag = false;
    EngineMain::FrameLoop(&stopFlag);
  }

  test::TempFolder folder;
};

// With a 1/64 s cap and 1/256 s per pump, each frame waits four pumps, so three frames give deltas
// of exactly 1/64, 12 pumps and 3/64 of application time.
TEST_F(FrameLoopTest, CapHoldsFramesBackAndTheDeltaCoversTheWait) {
  // Binary fractions, so that the clock sums exactly.
  frameInterval = 1.0 / 64.0;
  pumpStep = 1.0 / 256.0; // four pumps per frame interval
  Run(3);
  ASSERT_EQ(deltas.size(), 3u);
  for (double d : deltas) EXPECT_EQ(d, 1.0 / 64.0);
  EXPECT_EQ(pumps, 12);
  EXPECT_EQ(frameCount, 3u);
  EXPECT_EQ(applicationTime, 3.0 / 64.0);

  // The default interval lets every pass of 1 ms through.
  deltas.clear();
  // A 1 ms pump already exceeds 1/1500 s, so every pass is a frame: five frames take five pumps.
  frameInterval = 1.0 / 1500.0;
  pumpStep = 0.001;
  pumps = 0;
  Run(5);
  EXPECT_EQ(pumps, 5);
}

TEST_F(FrameLoopTest, DeltaIsClampedThenScaled) {
  struct Case {
    double maxDelta;
    float scale;
    double expected;
  };
  for (const Case c : {Case{0.05, 1.0f, 0.05}, Case{0.05, 0.5f, 0.025}, Case{1.0, 2.0f, 0.2}, Case{1.0, 0.0f, 0.0}}) {
    SCOPED_TRACE(std::to_string(c.maxDelta) + " x " + std::to_string(c.scale));
    maxDeltaTime = c.maxDelta;
    timeScale = c.scale;
    pumpStep = 0.1;
    deltas.clear();
    const double before = applicationTime;
    Run(2);
    for (double d : deltas) EXPECT_NEAR(d, c.expected, 1e-9);
    EXPECT_NEAR(applicationTime - before, 2 * c.expected, 1e-9);
  }
}

// One 0.1 s frame crosses 65536: shaderTime must read exactly 0, not the 0.09 remainder, while
// applicationTime keeps the full sum.
TEST_F(FrameLoopTest, ShaderTimeWrapsWhileApplicationTimeGoesOn) {
  shaderTime = 65535.99f;
  applicationTime = 65535.99;
  pumpStep = 0.1;
  Run(1);
  EXPECT_EQ(shaderTime, 0.0f);
  EXPECT_NEAR(applicationTime, 65536.09, 1e-6);
}

TEST_F(FrameLoopTest, StageAndCheckpointOrderWithAndWithoutCallback) {
  using C = CheckpointId;
  // Static so the captureless lambdas below can reach it.
  static std::vector<std::string> order;
  order.clear();
  // The frameloop function runs before the update callback and the frame callback after it, as the
  // expected order below states.
  StartFrameloopFunction("startup-test", [] { order.push_back("frameloop function"); });
  FrameCallbackList.push_back({[](void*) { order.push_back("frame callback"); }, nullptr});
  callbacks::frameUpdate = [] {
    order.push_back("update");
    frameCheckpoints.push_back(CurrentCheckpoints());
    stopFlag = true;
  };
  frameCheckpoints.clear();
  Run(1);
  StopFrameloopFunction("startup-test");
  FrameCallbackList.pop_back();
  EXPECT_EQ(order, (std::vector<std::string>{"frameloop function", "update", "frame callback"}));
  ASSERT_EQ(frameCheckpoints.size(), 1u);
  EXPECT_EQ(frameCheckpoints[0], (std::vector<C>{C::flBeginFrame, C::fl_commandConsole, C::fl_update}));
  // One fl_sceneUpdate per scene (the default scene exists before main).
  auto expected = [](bool withUpdate) {
    std::vector<C> list{C::flBeginFrame, C::fl_commandConsole};
    if (withUpdate) list.push_back(C::fl_update);
    list.push_back(C::fl_componentUpdates);
    list.insert(list.end(), sceneList.size(), C::fl_sceneUpdate);
    for (C c : {C::flPostFrameTransform3D, C::flBlittingFrameUpdate, C::vkRenderPrep_Begin, C::vkRender_Begin,
                C::vkRenderPresent_Begin})
      list.push_back(c);
    return list;
  };
  EXPECT_EQ(CurrentCheckpoints(), expected(true));

  // Without a frame callback there is no fl_update checkpoint; a second scene
  // adds a second fl_sceneUpdate.
  callbacks::frameUpdate = nullptr;
  auto* second = new Scene("second scene");
  // No callback sets stopFlag now, so the next pump ends the run.
  stopAfterPumps = pumps + 1;
  Run(1);
  // Computed before the scene is deleted, since expected counts sceneList at call time.
  const std::vector<C> without = expected(false);
  delete second;
  EXPECT_EQ(std::count(without.begin(), without.end(), C::fl_sceneUpdate), 2);
  EXPECT_EQ(CurrentCheckpoints(), without);
}

// A quit requested before the loop means no pump and no frame at all.
TEST_F(FrameLoopTest, QuitBeforeTheLoopRunsNoFrame) {
  Zel::quitRequested = true;
  Run(1);
  EXPECT_TRUE(deltas.empty());
  EXPECT_EQ(pumps, 0);
  EXPECT_EQ(frameCount, 0u);
}

TEST_F(FrameLoopTest, EndOfFrameSavesSettingsAndClearsPerFrameInput) {
  // The key and button buffers are allocated by hand so the polls have arrays to write into.
  auto* window = new Window(); // no native window: polls read nothing
  window->input = WindowInput(nullptr);
  window->input.keys.reset(new uint8_t[keyCount]());
  window->input.mouseButtons.reset(new uint8_t[mouseButtonCount]());
  vkContext.windows.push_back(window);
  vkContext.mainWindow = window;
  window->resized = true; // as a size event in this frame's event pump leaves it
  window->input.typedText = "abc";
  window->input.scroll = 2;
  // Static so the captureless frame callback can store what it saw during the frame.
  static bool resizedDuringFrame = false;
  static std::string typedDuringFrame;
  callbacks::frameUpdate = [] {
    resizedDuringFrame = vkContext.mainWindow->resized;
    typedDuringFrame = vkContext.mainWindow->input.typedText;
    Config::Set("frameLoopTest", "1");
    stopFlag = true;
  };
  Run(1);
  EXPECT_TRUE(resizedDuringFrame); // the renderer of that frame still sees it
  EXPECT_EQ(typedDuringFrame, "abc");
  EXPECT_FALSE(window->resized);
  EXPECT_EQ(window->input.typedText, "");
  EXPECT_EQ(window->input.scroll, 0.0f);
  // The save at the end of the frame clears the dirty flag and writes the value to config.ini.
  EXPECT_FALSE(Config::dirty);
  std::ifstream saved(folder.Path() / "config.ini");
  std::stringstream text;
  text << saved.rdbuf();
  EXPECT_NE(text.str().find("frameLoopTest"), std::string::npos);
}

TEST(StartUp, SplashStyleTable) {
  struct Case {
    int setting;
    uint8_t startInfo, style;
  };
  // Setting -1 keeps the style from startInfo (3 stays 3, 2 stays 2); other settings pick the
  // style whatever startInfo holds, for example 1 gives 3 even with startInfo 0.
  for (const Case c : {Case{-1, 3, 3}, Case{-1, 2, 2}, Case{0, 3, 0}, Case{1, 0, 3}, Case{2, 3, 2}, Case{3, 3, 4},
                       Case{4, 3, 1}}) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(EngineMain::SplashStyleFor(c.setting, c.startInfo), c.style);
  }
}

TEST(StartUp, MissingResourcePackStopsBeforeAnyWindow) {
  test::BecomeMainThread();
  test::LogCapture log;
  // Start works in the executable's folder, where the build puts no pack.
  const int result = EngineMain::Start(nullptr);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(log.Contains("resources.brelk not found! Can't play a game without its resources can we?"));
  EXPECT_EQ(vkContext.mainWindow, nullptr);
  EXPECT_TRUE(vkContext.windows.empty());
  EXPECT_EQ(vkContext.instance, VK_NULL_HANDLE);
}

} // namespace

// The physics facade: guard messages, the rate range, the per-frame update
// with its arrow-key nudging and pause, and the test scene it builds.
#include "Engine/core/DebugShapes.h"
#include "Engine/engine/Input.h"
#include "Engine/core/Time.h"
#include "Engine/engine/EngineMain.h"
#include "Engine/debug/Debug.h"
#include "Engine/scene/Physics.h"
#include "Engine/scene/physics/SkevPhys.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/Window.h"
#include "tests/support/LogCapture.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zel;

const std::string guard = "zel::Physics call made without physics engine active! use zel::Physics::PhysicsPresent() "
                          "-> bool; to check if it's safe to call Physics methods.";

class FacadeTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::BecomeMainThread();
    deltaTime = 1.0 / 60.0;
  }
  void TearDown() override {
    Physics::Destroy();
    Input::Inject::Clear();
    Debug::ClearTrackedValues();
    vkContext.windows.clear();
    vkContext.mainWindow = nullptr;
    deltaTime = 0;
  }
  // A stand-in main window whose keys come from the injection hook.
  void MainWindow() {
    window.handle = reinterpret_cast<GLFWwindow*>(&window);
    window.input = WindowInput(window.handle);
    vkContext.windows.push_back(&window);
    vkContext.mainWindow = &window;
  }
  void Frame() {
    if (vkContext.mainWindow) Input::PollWindow(0);
    EngineMain::PhysicsStep();
  }
  Window window;
};

TEST_F(FacadeTest, WithoutTheFacadeCallsPrintTheGuard) {
  test::LogCapture log;
  Physics::FrameUpdate();
  EXPECT_EQ(log.Text(), "");
  EXPECT_FALSE(Physics::IsSimulating());
  EXPECT_EQ(Physics::GetFPS(), 0);
  EXPECT_EQ(Physics::SetFPS(30), 0.0f);
  EXPECT_EQ(Physics::GetGravity(), Vector3());
  Physics::SetSimulating(true);
  size_t count = 0;
  for (size_t at = log.Text().find(guard); at != std::string::npos; at = log.Text().find(guard, at + 1)) ++count;
  EXPECT_EQ(count, 5u) << log.Text();
  EXPECT_FALSE(Physics::PhysicsPresent());
}

TEST_F(FacadeTest, FpsRange) {
  Physics::Create();
  struct Case {
    int fps;
    float result;
    int after;
  };
  const Case cases[] = {{1000, 0.001f, 1000}, {0, 0, 1000}, {1001, 0, 1000}, {-5, 0, 1000}, {1, 1.0f, 1}, {30, 1.0f / 30, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    test::LogCapture log;
    EXPECT_EQ(Physics::SetFPS(c.fps), c.result);
    EXPECT_EQ(Physics::GetFPS(), c.after);
    EXPECT_EQ(log.Contains("Failed to set physics fps [out of range]. Allowed range is (1 - 1,000)"), c.result == 0);
  }
}

TEST_F(FacadeTest, CreateBuildsTheTestSceneAndDestroyEndsIt) {
  test::LogCapture log;
  Physics* physics = Physics::Create();
  EXPECT_EQ(Physics::Create(), physics);
  EXPECT_TRUE(log.Contains("[SkevPhys]: Simulation Created!"));
  EXPECT_EQ(physics->simulation->bodies.size(), 91u);
  std::vector<skevPhys::Collider*> boxes;
  physics->simulation->GetAABBs(boxes);
  ASSERT_EQ(boxes.size(), 92u);
  EXPECT_EQ(boxes[1]->GetPosition(), Vector3(2.3f, -1.2f, 0));
  EXPECT_EQ(boxes.back()->GetHalfExtents(), Vector3(20, 0.5f, 20));
  EXPECT_TRUE(Physics::IsSimulating());
  Physics::SetGravity({0, -20, 0});
  EXPECT_TRUE(log.Contains("Physics::SetGravity()"));
  EXPECT_EQ(physics->simulation->gravity, Vector3(0, -10, 0));
  Physics::Destroy();
  EXPECT_TRUE(log.Contains("Physics::~Physics()"));
  log.Clear();
  EXPECT_EQ(Physics::GetFPS(), 0);
  EXPECT_TRUE(log.Contains(guard));
}

TEST_F(FacadeTest, FramesStepAtTheFixedRate) {
  Physics* physics = Physics::Create();
  struct Case {
    double delta;
    int frames;
    int substeps; // over the frames
  };
  // The first frame of each row fills the accumulator to just one step, which waits.
  const Case cases[] = {{1.0 / 60, 4, 3}, {1.0 / 30, 4, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    Physics::Destroy();
    physics = Physics::Create();
    deltaTime = c.delta;
    for (int f = 0; f < c.frames; ++f) Frame();
    // The test body falls freely at first: its speed counts the substeps.
    EXPECT_NEAR(physics->testBody->GetVelocity().y, -10.0f / 60.0f * c.substeps, 1e-4f);
  }
}

TEST_F(FacadeTest, ArrowKeysNudgeTheTestBodyAndPauseFreezesIt) {
  MainWindow();
  Physics* physics = Physics::Create();
  Input::Inject::KeyState(GLFW_KEY_RIGHT, true);
  Input::Inject::KeyState(GLFW_KEY_UP, true);
  Input::Inject::KeyState(GLFW_KEY_DOWN, true);
  for (int f = 0; f < 10; ++f) Frame();
  EXPECT_NEAR(physics->testBody->GetVelocity().x, 1.0f, 1e-5f);
  const auto velocity = [] {
    for (Debug::TrackedValue& v : Debug::trackedValues)
      if (v.name == "Velocity") return *static_cast<Vector3*>(v.value);
    return Vector3(-1, -1, -1);
  };
  EXPECT_EQ(velocity(), physics->testBody->GetVelocity());
  Input::Inject::KeyState(GLFW_KEY_RIGHT, false);

  Physics::SetSimulating(false);
  const Vector3 position = physics->testBody->GetPosition();
  const float accumulator = physics->simulation->accumulator;
  for (int f = 0; f < 30; ++f) Frame();
  EXPECT_EQ(physics->testBody->GetPosition(), position);
  EXPECT_EQ(physics->simulation->accumulator, accumulator);
  EXPECT_EQ(velocity(), physics->testBody->GetVelocity()); // the readout stops with the bodies
  Physics::SetSimulating(true);
  Frame(); // resumes with one frame's worth, no catch-up
  EXPECT_NEAR(physics->simulation->accumulator, accumulator, 1e-6f);
  EXPECT_NE(physics->testBody->GetPosition(), position);
}

TEST_F(FacadeTest, RigidbodiesRegisterWhileTheFacadeExists) {
  Rigidbody before;
  Physics* physics = Physics::Create();
  {
    Rigidbody during;
    EXPECT_EQ(physics->rigidbodies, std::vector<Rigidbody*>{&during});
    EXPECT_EQ(during.GetSetting(), 1.0f);
    test::LogCapture log;
    EXPECT_FALSE(during.IsComplete());
    EXPECT_EQ(during.GetPhysRotation().w, 1.0f);
    EXPECT_TRUE(log.Contains("Rigidbody::IsComplete()"));
    EXPECT_TRUE(log.Contains("Rigidbody::GetPhysRotation()"));
  }
  EXPECT_TRUE(physics->rigidbodies.empty());
}

// Records the cubes and lines drawn through the debug shapes.
struct ShapeRecorder {
  static inline Vector4 color{1, 1, 1, 1};
  static inline std::vector<std::pair<Vector3, Vector4>> cubes; // size, colour
  static inline std::vector<Vector4> lines;                     // colour
  ShapeRecorder() {
    color = Vector4{0.5f, 0.5f, 0.5f, 1};
    cubes.clear();
    lines.clear();
    Debug::ShapeFunctions f;
    f.getColor = [] { return color; };
    f.setColor = [](const Vector4& c) { color = c; };
    f.drawCube = [](const Vector3&, const Vector3& s, const Vector3&) { cubes.push_back({s, color}); };
    f.drawLine = [](const Vector3&, const Vector3&) { lines.push_back(color); };
    Debug::InstallShapeFunctions(f);
  }
  ~ShapeRecorder() { Debug::InstallShapeFunctions({}); }
};

TEST_F(FacadeTest, DebugDrawShowsEveryBoxAndTheContactsOfTheSteps) {
  ShapeRecorder recorder;
  {
    test::LogCapture log;
    Physics::DebugDraw();
    EXPECT_NE(log.Text().find(guard), std::string::npos);
    EXPECT_TRUE(ShapeRecorder::cubes.empty());
  }
  Physics::Create();
  Physics::DebugDraw();
  // The test body, the 90 grid boxes and the floor, in blue, the colour restored.
  ASSERT_EQ(ShapeRecorder::cubes.size(), 92u);
  EXPECT_EQ(ShapeRecorder::cubes[0].first, Vector3(1, 1, 1));
  EXPECT_EQ(ShapeRecorder::cubes[0].second, Vector4(0.3f, 0.3f, 1, 1));
  EXPECT_EQ(ShapeRecorder::cubes.back().first, Vector3(40, 1, 40));
  EXPECT_EQ(ShapeRecorder::color, Vector4(0.5f, 0.5f, 0.5f, 1));
  // Four seconds of steps: the grid lands on the floor, and each contact is
  // drawn as a yellow half-unit cube and a green normal line.
  ShapeRecorder::cubes.clear();
  for (int frame = 0; frame < 240; ++frame) Physics::FrameUpdate();
  ASSERT_FALSE(ShapeRecorder::lines.empty());
  EXPECT_EQ(ShapeRecorder::cubes.size(), ShapeRecorder::lines.size());
  for (const auto& [size, colour] : ShapeRecorder::cubes) {
    EXPECT_EQ(size, Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(colour, Vector4(1, 1, 0, 1));
  }
  for (const Vector4& colour : ShapeRecorder::lines)
    EXPECT_EQ(colour, Vector4(0, 1, 0, 1));
  EXPECT_EQ(ShapeRecorder::color, Vector4(0.5f, 0.5f, 0.5f, 1));
}

} // namespace

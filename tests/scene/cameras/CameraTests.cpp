// Cameras: projections, views, dirty flags, resolution, targets, lifetime.
#include "Engine/core/Matrix.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Object.h"
#include "Engine/vulkan/DeferredDestruction.h"
#include "Engine/vulkan/VulkanContext.h"
#include "tests/scene/model/SceneFixture.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

namespace zel {
namespace {

using test::Near;

// Fixture that resets uiReferenceHeight before and after each test, so a test that changes the UI
// scale cannot leak it, and drops mainCamera before the base teardown runs.
class CameraTest : public test::SceneTest {
protected:
  void SetUp() override {
    SceneTest::SetUp();
    uiReferenceHeight = uiBaseReferenceHeight;
  }
  void TearDown() override {
    uiReferenceHeight = uiBaseReferenceHeight;
    Zel::mainCamera = nullptr;
    SceneTest::TearDown();
  }
};

// Element (row, column) of a column-major matrix.
float At(const Matrix4x4& m, int row, int column) { return m[column * 4 + row]; }

// Compares all 16 elements in storage order and names each index that misses.
void ExpectMatrixNear(const Matrix4x4& actual, const Matrix4x4& expected, float eps = 1e-5f) {
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(actual[i], expected[i], eps) << "element " << i;
}

// Snapshot of the five camera flags, in the same order as the expected values in DirtyFlagTable.
struct Flags {
  bool viewStale, viewDirty, projectionDirty, uiDirty, renderPassesDirty;
};

Flags FlagsOf(const Camera& c) { return {c.viewStale, c.viewDirty, c.projectionDirty, c.uiDirty, c.renderPassesDirty}; }

TEST_F(CameraTest, NewCameraHasThePerspectiveOfTheDefaults) {
  sptr<Camera*> camera = Camera::Create(1920, 1080, 0);
  // The default field of view of 80 gives a half angle of 40 degrees, and 1920 x 1080 gives an
  // aspect of 16/9.
  const float tan40 = std::tan(40.0f * 3.14159265f / 180.0f);
  const float aspect = 16.0f / 9.0f;
  const Matrix4x4& p = camera->projection;
  EXPECT_NEAR(At(p, 0, 0), -1 / tan40, 1e-4f);
  EXPECT_NEAR(At(p, 0, 0), -1.19175f, 1e-4f);
  // The aspect multiplies the y scale instead of dividing x: 16/9 / tan 40 is about 2.119.
  EXPECT_NEAR(At(p, 1, 1), -aspect / tan40, 1e-4f);
  // The depth terms match a near plane of 0.1 and a far plane of 1000: -(1000 + 0.1) / (1000 -
  // 0.1) and -2 * 1000 * 0.1 / 999.9.
  EXPECT_NEAR(At(p, 2, 2), -1000.1f / 999.9f, 1e-6f);
  EXPECT_NEAR(At(p, 2, 3), -200.0f / 999.9f, 1e-6f);
  // Clip w takes -z from view space, for the perspective divide.
  EXPECT_EQ(At(p, 3, 2), -1);
  EXPECT_EQ(At(p, 3, 3), 0);
  EXPECT_EQ(At(p, 0, 1), 0);

  EXPECT_FALSE(camera->orthographic);
  EXPECT_EQ(camera->fov, 80);
  EXPECT_EQ(camera->GetResolution(), Vector2(1920, 1080));
  EXPECT_EQ(camera->renderTargetKind, RenderTargetKind::Window);
  EXPECT_EQ(camera->renderTarget, nullptr);
  // A new camera already has its projection built, but its view, UI and render passes are still
  // flagged for the first Update.
  EXPECT_TRUE(camera->viewDirty);
  EXPECT_TRUE(camera->uiDirty);
  EXPECT_FALSE(camera->projectionDirty);
  EXPECT_TRUE(camera->renderPassesDirty);
  EXPECT_FALSE(camera->viewStale);

  // An unrotated camera at the origin: right and up negated, forward (0, 0, -1) becomes +z.
  Matrix4x4 view = Matrix4x4::identity;
  view[0] = -1;
  view[5] = -1;
  ExpectMatrixNear(camera->view, view);
  // The UI view is that of an unrotated camera at (0, 0, 5000).
  EXPECT_EQ(At(camera->uiView, 0, 0), -1);
  EXPECT_EQ(At(camera->uiView, 1, 1), -1);
  EXPECT_EQ(At(camera->uiView, 2, 2), 1);
  EXPECT_EQ(At(camera->uiView, 2, 3), -5000);

  // The GPU block holds identity until the first Update writes the product into it.
  EXPECT_EQ(camera->gpuBlock.viewProjection, Matrix4x4::identity);
  camera->Update();
  EXPECT_FALSE(camera->viewDirty);
  EXPECT_FALSE(camera->uiDirty);
  ExpectMatrixNear(camera->gpuBlock.viewProjection, camera->projection * camera->view);
  ExpectMatrixNear(camera->uiGpuBlock.viewProjection, camera->uiProjection * camera->uiView);
  EXPECT_EQ(camera->gpuBlock.world, Matrix4x4::identity);
  EXPECT_EQ(camera->gpuBlock.color, (Vector4{0, 0, 0, 1}));
}

TEST_F(CameraTest, ViewMapsPointsInFrontToNegativeZAndRightToPositiveClipX) {
  sptr<Camera*> camera = Camera::Create(1920, 1080, 0);
  camera->transform->SetPosition(10, 0, 0);
  camera->transform->SetRotation(0, 90, 0); // forward becomes (-1, 0, 0), right (0, 0, -1)
  camera->Update();
  // The origin lies 10 units along the forward axis (-1, 0, 0) from (10, 0, 0), so its view z is
  // -10.
  const Vector4 ahead = MultiplyColumn(camera->view, Vector4{0, 0, 0, 1});
  EXPECT_NEAR(ahead.z, -10, 1e-4f);
  // (5, 0, -1) is 5 ahead and 1 along right (0, 0, -1), so its clip x is positive and its depth
  // falls inside (0, 1).
  const Vector4 clip = camera->WorldToScreen(Vector3(5, 0, -1)); // in front, to the camera's right
  EXPECT_GT(clip.x, 0);
  EXPECT_NEAR(clip.y, 0, 1e-6f);
  EXPECT_GT(clip.z, 0);
  EXPECT_LT(clip.z, 1);
}

TEST_F(CameraTest, OrthographicAndUIProjections) {
  sptr<Camera*> camera = Camera::Create(1920, 1080, 0);
  camera->SetOrthographicSize(4, 3, 100);
  camera->SetOrthographic(true, 2);
  EXPECT_EQ(At(camera->projection, 3, 3), 0); // still perspective until Update
  camera->Update();
  // The orthographic terms are -2 over width 4, height 3 and depth 100, with w = 1 and no depth
  // offset.
  EXPECT_EQ(At(camera->projection, 0, 0), -2.0f / 4);
  EXPECT_EQ(At(camera->projection, 1, 1), -2.0f / 3);
  EXPECT_EQ(At(camera->projection, 2, 2), -2.0f / 100);
  EXPECT_EQ(At(camera->projection, 3, 3), 1);
  EXPECT_EQ(At(camera->projection, 2, 3), 0);

  struct Case {
    float scale, x, y;
  };
  // At scale 1 the canvas is 3.5556 x 2, so the x term is -2 / 3.5556 = -0.5625 and y is -2 / 2.
  // Scale 2 halves the canvas and doubles both terms.
  for (const Case& c : {Case{1, -0.5625f, -1}, Case{2, -1.125f, -2}}) {
    SCOPED_TRACE(c.scale);
    Zel::SetUIScale(c.scale);
    EXPECT_NEAR(At(camera->uiProjection, 0, 0), c.x, 1e-6f);
    EXPECT_NEAR(At(camera->uiProjection, 1, 1), c.y, 1e-6f);
    EXPECT_NEAR(At(camera->uiProjection, 2, 2), -0.0001f, 1e-9f);
    // SetUIScale only flags the UI; uiGpuBlock is refreshed by the Update that follows.
    EXPECT_TRUE(camera->uiDirty);
    camera->Update();
    // UI depth is (5000 - z) / 10000.
    const Vector4 clip = MultiplyColumn(camera->uiGpuBlock.viewProjection, Vector4{0, 0, 1000, 1});
    // z = 1000 lies 4000 in front of the UI camera at 5000, which gives 4000 / 10000 = 0.4.
    EXPECT_NEAR(clip.z, 0.4f, 1e-6f);
  }
}

// Each case starts from a freshly updated camera, applies one setter and checks which flags it
// raises, then checks that a single Update clears them.
TEST_F(CameraTest, DirtyFlagTable) {
  sptr<Object3D*> parentObject = Object3D::Create("parent");
  struct Case {
    const char* name;
    std::function<void(Camera&)> change;
    Flags expected; // viewStale, viewDirty, projectionDirty, uiDirty, renderPassesDirty
  };
  // Transform changes only mark the view stale for Update to rebuild. SetUniformColor flags both
  // view and UI because the colour sits in both GPU blocks. SetResolution flags view, projection
  // and UI together. Only SetRenderMode touches renderPassesDirty.
  const Case cases[] = {
      {"SetResolution", [](Camera& c) { c.SetResolution(800, 600); }, {false, true, true, true, false}},
      {"SetOrthographic", [](Camera& c) { c.SetOrthographic(true); }, {false, true, true, false, false}},
      {"SetOrthographicSize", [](Camera& c) { c.SetOrthographicSize(3, 3, 50); }, {false, true, true, false, false}},
      {"SetFov", [](Camera& c) { c.SetFov(60); }, {false, true, true, false, false}},
      {"SetUniformColor", [](Camera& c) { c.SetUniformColor(1, 0, 0, 1); }, {false, true, false, true, false}},
      {"RebuildUIProjection", [](Camera& c) { c.RebuildUIProjection(640, 480); }, {false, false, false, true, false}},
      {"SetRenderMode", [](Camera& c) { c.SetRenderMode(1); }, {false, false, false, false, true}},
      {"SetLocalPosition", [](Camera& c) { c.SetLocalPosition(1, 2, 3); }, {true, false, false, false, false}},
      {"SetRotation", [](Camera& c) { c.SetRotation(Quaternion(0, 45, 0)); }, {true, false, false, false, false}},
      {"SetParent", [&](Camera& c) { c.SetParent(parentObject); }, {true, false, false, false, false}},
      {"DetachRenderTarget", [](Camera& c) { c.DetachRenderTarget(); }, {false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sptr<Camera*> camera = Camera::Create(1920, 1080, 0);
    camera->Update();
    camera->renderPassesDirty = false; // the renderer's to clear
    c.change(*camera);
    const Flags f = FlagsOf(*camera);
    EXPECT_EQ(f.viewStale, c.expected.viewStale);
    EXPECT_EQ(f.viewDirty, c.expected.viewDirty);
    EXPECT_EQ(f.projectionDirty, c.expected.projectionDirty);
    EXPECT_EQ(f.uiDirty, c.expected.uiDirty);
    EXPECT_EQ(f.renderPassesDirty, c.expected.renderPassesDirty);
    camera->Update();
    const Flags after = FlagsOf(*camera);
    // Only the four flags that Update clears are checked; renderPassesDirty is left out.
    EXPECT_FALSE(after.viewStale || after.viewDirty || after.projectionDirty || after.uiDirty);
    // Deleting each case's camera keeps the scene's camera and canvas lists from growing across
    // cases.
    camera.Delete();
  }
}

TEST_F(CameraTest, ViewIsRebuiltOnlyWhenPositionOrEulerAnglesChange) {
  sptr<Camera*> camera = Camera::Create(1920, 1080, 0);
  camera->transform->SetRotation(Quaternion(10, 20, 0));
  camera->Update();
  const Matrix4x4 view = camera->view;

  camera->Update();
  EXPECT_FALSE(camera->viewDirty);

  // The negated quaternion is the same rotation with the same Euler angles.
  const Quaternion q = camera->transform->GetRotation();
  camera->transform->SetRotation(Quaternion::FromComponents(-q.x, -q.y, -q.z, -q.w));
  ASSERT_FALSE(camera->transform->GetRotation() == q);
  // UpdateView(false) compares position and Euler angles, not the quaternion. The negated but
  // equal rotation therefore raises no flag and keeps the matrix.
  camera->UpdateView(false);
  EXPECT_FALSE(camera->viewDirty);
  EXPECT_EQ(camera->view, view);

  // A moved position does raise the flag and changes the matrix.
  camera->transform->SetPosition(0, 0, 1);
  camera->UpdateView(false);
  EXPECT_TRUE(camera->viewDirty);
  EXPECT_FALSE(camera->view == view);
}

TEST_F(CameraTest, SetResolutionRebuildsUIAndCanvasNowAndProjectionAtUpdate) {
  sptr<Camera*> camera = Camera::Create(1920, 1080, 0);
  camera->Update();
  const Matrix4x4 before = camera->projection;
  // At 1080 x 1080 the canvas is 2 x 2, so the UI x term becomes -2 / 2 = -1 at once. The 3D
  // projection keeps its 16/9 shape until Update.
  camera->SetResolution(1080, 1080);
  EXPECT_EQ(At(camera->uiProjection, 0, 0), -1);
  EXPECT_NEAR(camera->GetCanvas()->size.x, 2, 1e-6f);
  EXPECT_EQ(camera->projection, before);
  camera->Update();
  EXPECT_NEAR(At(camera->projection, 1, 1), At(camera->projection, 0, 0), 1e-6f); // square now
}

TEST_F(CameraTest, AutoResolutionOnANewCameraTakesTheDefaultSize) {
  sptr<Camera*> camera = Camera::Create(640, 480, 0);
  ASSERT_EQ(camera->renderTargetKind, RenderTargetKind::Window);
  // Auto resolution here replaces the 640 x 480 the camera was created with by 1920 x 1080.
  camera->SetAutoResolution(true);
  EXPECT_EQ(camera->GetResolution(), Vector2(1920, 1080));
  camera->SetResolution(640, 480);
  // Turning auto resolution off keeps the current resolution, here the 640 x 480 set just before.
  camera->SetAutoResolution(false);
  EXPECT_FALSE(camera->autoResolution);
  EXPECT_EQ(camera->GetResolution(), Vector2(640, 480));
}

TEST_F(CameraTest, WindowTargetFollowsTheSwapchainSize) {
  Window window; // a window record without a native window
  window.size = Vector2(1280, 720);
  window.swapchainSize = Vector2(1280, 720);
  // Pointing mainWindow at a local lets SetRenderTargetWindow(0) find a window. It is reset at the
  // end because the local dies with the test.
  vkContext.mainWindow = &window;
  sptr<Camera*> camera = Camera::Create(1920, 1080, 0);
  camera->Update();
  camera->renderPassesDirty = false;

  camera->SetRenderTargetWindow(0);
  EXPECT_EQ(camera->GetTargetWindow(), &window);
  EXPECT_EQ(CamerasOfWindow(window), std::vector<Camera*>{camera.Get()});
  EXPECT_TRUE(camera->renderPassesDirty);
  // With a window target, auto resolution takes the swapchain size rather than 1920 x 1080.
  camera->SetAutoResolution(true);
  EXPECT_EQ(camera->GetResolution(), Vector2(1280, 720));
  camera->Update();

  // While a resize settles only the UI follows the window.
  const Matrix4x4 projection = camera->projection;
  // The window is now 1620 x 1080 with a settle time pending. The canvas becomes 1620 / 1080 * 2 =
  // 3 wide and the UI x term -2/3, while resolution and projection stay at 1280 x 720.
  window.size = Vector2(1620, 1080);
  window.resizeSettleTime = 0.25f;
  camera->Update();
  EXPECT_EQ(camera->GetResolution(), Vector2(1280, 720));
  EXPECT_EQ(camera->GetCanvas()->size, Vector2(3, 2));
  EXPECT_NEAR(At(camera->uiProjection, 0, 0), -2.0f / 3, 1e-6f);
  EXPECT_EQ(camera->projection, projection);

  // The new swapchain is in place: resolution and 3D projection switch.
  window.swapchainSize = window.size;
  window.resizeSettleTime = 0;
  camera->Update();
  EXPECT_EQ(camera->GetResolution(), Vector2(1620, 1080));
  // Because y carries the aspect, y over x equals 1620 / 1080 = 1.5.
  EXPECT_NEAR(At(camera->projection, 1, 1) / At(camera->projection, 0, 0), 1.5f, 1e-5f);

  // Attaching again detaches first: one entry.
  camera->SetRenderTargetWindow(0);
  EXPECT_EQ(CamerasOfWindow(window).size(), 1u);
  // ClearRenderTarget(false) also takes the camera out of the window's list.
  camera->ClearRenderTarget(false);
  EXPECT_TRUE(CamerasOfWindow(window).empty());
  EXPECT_EQ(camera->renderTargetKind, RenderTargetKind::None);

  // A target going away empties its own list; the camera drops the target and its passes.
  camera->SetRenderTargetWindow(0);
  const size_t queued = Graphics::QueuedRenderPassCount();
  // Filling slot 2 gives ClearRenderTarget a render pass to queue for deferred destruction.
  camera->renderPasses[2] = reinterpret_cast<VkRenderPass>(uintptr_t{0x42});
  camera->ClearRenderTarget(true);
  EXPECT_EQ(camera->renderTarget, nullptr);
  // With true, the camera leaves its entry in the window's list, so the count stays 1.
  EXPECT_EQ(CamerasOfWindow(window).size(), 1u);
  EXPECT_EQ(Graphics::QueuedRenderPassCount(), queued + 1);
  EXPECT_EQ(camera->renderPasses[2], VK_NULL_HANDLE);
  Graphics::FlushDeferredDestruction(); // no device: only forgets them
  EXPECT_EQ(Graphics::QueuedRenderPassCount(), 0u);
  // The leftover entry is removed by hand before the local window goes away.
  CamerasOfWindow(window).clear();
  vkContext.mainWindow = nullptr;
}

TEST_F(CameraTest, UniformColorIsStoredLinearInBothRecords) {
  sptr<Camera*> camera = Camera::Create(1920, 1080, 0);
  // Alpha is stored as given, and 1 stays 1 in each colour channel.
  camera->SetUniformColor(1, 1, 1, 0.5f);
  EXPECT_EQ(camera->gpuBlock.color, (Vector4{1, 1, 1, 0.5f}));
  EXPECT_EQ(camera->uiGpuBlock.color, (Vector4{1, 1, 1, 0.5f}));
  camera->SetUniformColor(0.5f, 0.5f, 0.5f, 1);
  // Gray 0.5 becomes 0.21404, the value of the standard sRGB-to-linear curve at 0.5.
  EXPECT_NEAR(camera->gpuBlock.color.x, 0.21404114f, 1e-6f);
  EXPECT_NEAR(camera->uiGpuBlock.color.z, 0.21404114f, 1e-6f);
  EXPECT_EQ(camera->gpuBlock.color.w, 1);
  // Setting the uniform colour leaves clearColor at opaque black.
  EXPECT_EQ(camera->clearColor, (Vector4{0, 0, 0, 1}));
}

TEST_F(CameraTest, WorldToScreenOfAPointInTheCameraPlaneDividesByATinyW) {
  sptr<Camera*> camera = Camera::Create(1920, 1080, 0);
  camera->Update();
  // (1, 0, 0) lies in the camera's own plane, so its clip w is zero and WorldToScreen substitutes
  // 0.00001 before dividing x and z.
  const Vector4 clip = MultiplyColumn(camera->projection * camera->view, Vector4{1, 0, 0, 1});
  const Vector4 screen = camera->WorldToScreen(Vector3(1, 0, 0));
  // The returned w is that substituted value, not 1.
  EXPECT_EQ(screen.w, 0.00001f);
  EXPECT_FLOAT_EQ(screen.x, clip.x / 0.00001f);
  EXPECT_FLOAT_EQ(screen.z, clip.z / 0.00001f);

  // A point 10 units straight ahead projects to the centre, with w equal to its distance of 10.
  const Vector4 centre = camera->WorldToScreen(Vector3(0, 0, -10));
  EXPECT_NEAR(centre.x, 0, 1e-6f);
  EXPECT_NEAR(centre.y, 0, 1e-6f);
  EXPECT_NEAR(centre.w, 10, 1e-5f);
}

TEST_F(CameraTest, TargetsDetachAndFailLoudly) {
  sptr<Camera*> camera = Camera::Create(1920, 1080, 0);
  test::LogCapture log;
  // GetTargetWindow and Render each log a message before they throw.
  EXPECT_THROW(camera->GetTargetWindow(), std::runtime_error);
  EXPECT_TRUE(log.Contains("Camera's renderTarget was nullptr"));
  EXPECT_THROW(camera->Render(), std::runtime_error);
  EXPECT_TRUE(log.Contains("Camera::Render() was set up for OpenGL but never Vulkan."));

  camera->DetachRenderTarget();
  EXPECT_EQ(camera->renderTargetKind, RenderTargetKind::None);
  EXPECT_EQ(camera->renderTarget, nullptr);

  // No window in a CPU test: the camera stays detached and says why.
  camera->SetRenderTargetWindow(7);
  EXPECT_EQ(camera->renderTarget, nullptr);
  EXPECT_TRUE(log.Contains(std::string("Camera::SetRenderTargetWindow(): no window with id 7")));

  // A target of the other kind.
  int fakeTexture = 0;
  camera->renderTarget = &fakeTexture;
  camera->renderTargetKind = RenderTargetKind::RenderTexture;
  // Each getter logs and throws when renderTargetKind names the other kind.
  EXPECT_THROW(camera->GetTargetWindow(), std::runtime_error);
  EXPECT_TRUE(log.Contains("Tried to get non-screen renderTarget cast as a screen.. that doesn't work dumbass."));
  camera->renderTargetKind = RenderTargetKind::Window;
  EXPECT_THROW(camera->GetTargetRenderTexture(), std::runtime_error);
  EXPECT_TRUE(log.Contains("Tried to get non-texture renderTarget cast as a texture.. that doesn't work dumbass."));
  // Clearing the target before the test ends drops the pointer to the local int.
  camera->ClearRenderTarget(true);
}

TEST_F(CameraTest, DestructionLeavesEveryListAndTheMainCamera) {
  sptr<Camera*> first = Camera::Create(100, 100, 0);
  sptr<Camera*> second = Camera::Create(100, 100, 0);
  sptr<Camera*> third = Camera::Create(100, 100, 0);
  Zel::mainCamera = second;
  ASSERT_EQ(scene->cameras.size(), 3u);
  ASSERT_EQ(scene->canvases.size(), 3u);
  const size_t live = cameraList.size();

  // Deleting the main camera nulls Zel::mainCamera and removes the camera from cameraList and the
  // scene. It renumbers the third camera from 2 to 1 and takes the deleted camera's canvas too.
  second.Delete();
  EXPECT_TRUE(Zel::mainCamera == nullptr);
  EXPECT_EQ(cameraList.size(), live - 1);
  ASSERT_EQ(scene->cameras.size(), 2u);
  EXPECT_EQ(third->sceneIndex, 1);
  EXPECT_EQ(scene->canvases.size(), 2u); // its canvas went with it
  EXPECT_EQ(first->GetScene(), scene);
}

TEST_F(CameraTest, RenderLayersReachTheCanvasAndComposeView) {
  sptr<Camera*> camera = Camera::Create(1920, 1080, 0);
  // The layer mask 6 is passed on to the camera's canvas as well.
  camera->SetRenderLayers(6);
  EXPECT_EQ(camera->GetRenderLayers(), 6u);
  EXPECT_EQ(camera->GetCanvas()->renderLayers, 6u);

  camera->transform->SetRotation(0, 90, 0);
  const Matrix3x4 m({1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {4, 5, 6});
  Matrix4x4 out;
  // The 3x3 part is m's own basis (diagonal 1, 2, 3), unaffected by the camera's rotation, and the
  // bottom row is 0, 0, 0, 1.
  camera->ComposeViewFromMatrix(m, Vector3(1, 2, 3), out);
  EXPECT_EQ(At(out, 0, 0), 1);
  EXPECT_EQ(At(out, 1, 1), 2);
  EXPECT_EQ(At(out, 2, 2), 3);
  EXPECT_EQ(At(out, 3, 3), 1);
  EXPECT_EQ(At(out, 3, 0), 0);
  // Rows of the rotation (a quarter turn about y) applied to -p, plus m's translation.
  const Matrix3x4& r = camera->transform->rotationMatrix;
  // r is column-major like m, so r[row], r[3 + row] and r[6 + row] walk one row.
  for (int row = 0; row < 3; ++row)
    EXPECT_NEAR(At(out, row, 3), -(r[row] * 1 + r[3 + row] * 2 + r[6 + row] * 3) + m[9 + row], 1e-5f);
}

} // namespace
} // namespace zel

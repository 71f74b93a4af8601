// The renderer's per-frame decisions without a device: which cameras render
// in which order, which passes a camera uses, culling, and the order of
// transparent draws.
#include "Engine/scene/Camera.h"
#include "Engine/frame/RenderLists.h"
#include "tests/scene/model/SceneFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

namespace zel {
namespace {

// Make creates a 64 x 64 camera and keeps it alive in made for the test. When targeted, it points
// renderTarget at the int member target. TearDown clears each camera's renderTarget before
// releasing them, so no camera keeps this fixture member's address, and only then runs the base
// TearDown.
class RenderCameraTest : public test::SceneTest {
protected:
  Camera* Make(RenderTargetKind kind, float order, bool targeted = true) {
    sptr<Camera*> camera = Camera::Create(64, 64, 0);
    camera->renderTargetKind = kind;
    camera->renderTarget = targeted ? &target : nullptr;
    camera->renderOrder = order;
    made.push_back(camera);
    return camera.Get();
  }
  void TearDown() override {
    for (auto& camera : made) camera->renderTarget = nullptr;
    made.clear();
    test::SceneTest::TearDown();
  }
  test::LogCapture log;
  int target = 0; // stands for a window or texture; never dereferenced by the selection
  std::vector<sptr<Camera*>> made;
};

TEST_F(RenderCameraTest, SelectionSkipsUntargetedDisabledAndBlitCamerasAndOrdersEachKind) {
  Camera* w2 = Make(RenderTargetKind::Window, 2);
  Camera* none = Make(RenderTargetKind::Window, -5, false);
  Camera* t1 = Make(RenderTargetKind::RenderTexture, 1);
  Camera* w0 = Make(RenderTargetKind::Window, -1);
  Camera* blit = Make(RenderTargetKind::Window, -9);
  Camera* t0 = Make(RenderTargetKind::RenderTexture, 0);
  Camera* off = Make(RenderTargetKind::RenderTexture, -3);
  off->enabled = false;
  RenderCameraLists lists;
  // blit is passed as the second argument and is left out of both lists despite having a target;
  // none has no target, and off is disabled. The rest are ordered by renderOrder within each kind:
  // windows at -1 and 2 give w0, w2; textures at 0 and 1 give t0, t1.
  SelectRenderCameras({w2, none, t1, w0, blit, t0, off}, blit, lists);
  EXPECT_EQ(lists.windowCameras, (std::vector<Camera*>{w0, w2}));
  EXPECT_EQ(lists.textureCameras, (std::vector<Camera*>{t0, t1}));
  // Camera numbers run over the render textures first.
  ASSERT_EQ(lists.Count(), 4u);
  EXPECT_EQ(lists.At(0), t0);
  EXPECT_EQ(lists.At(2), w0);
  // Indexes 0 and 1 are t0 and t1, 2 and 3 are w0 and w2. Index 4 equals Count() and yields
  // nullptr rather than failing.
  EXPECT_EQ(lists.At(4), nullptr);
}

TEST_F(RenderCameraTest, SixteenCamerasRenderTheSeventeenthIsFatal) {
  std::vector<Camera*> cameras;
  // i % 3 is zero for i = 0, 3, 6, 9, 12 and 15: six render-texture cameras and ten window
  // cameras. The limit of 16 therefore counts both kinds together.
  for (int i = 0; i < 16; ++i) cameras.push_back(Make(i % 3 ? RenderTargetKind::Window : RenderTargetKind::RenderTexture, 0));
  RenderCameraLists lists;
  SelectRenderCameras(cameras, nullptr, lists);
  EXPECT_EQ(lists.Count(), 16u);
  cameras.push_back(Make(RenderTargetKind::Window, 0));
  // The seventeenth camera makes SelectRenderCameras log the message checked below and throw
  // std::runtime_error. FAIL() runs only if the call returns.
  try {
    SelectRenderCameras(cameras, nullptr, lists);
    FAIL() << "17 cameras accepted";
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(log.Contains("Maximum render cameras exceeded! Max of 16 per frame (this includes Render Textures)."));
}

TEST(RenderPassChoice, PassesGroupsAndSpecs) {
  // The first argument chooses the Blit or Direct family and the second chooses Clear or Load for
  // the first pass. The pair's second member is that family's Second pass.
  EXPECT_EQ(ChooseCameraPasses(false, true).first, DirectClear);
  EXPECT_EQ(ChooseCameraPasses(false, false).first, DirectLoad);
  EXPECT_EQ(ChooseCameraPasses(false, false).second, DirectSecond);
  EXPECT_EQ(ChooseCameraPasses(true, true).first, BlitClear);
  EXPECT_EQ(ChooseCameraPasses(true, false).first, BlitLoad);
  EXPECT_EQ(ChooseCameraPasses(true, true).second, BlitSecond);

  struct Case {
    uint8_t mode;
    uint8_t count;
    bool first3D, second3D;
  };
  // Draw mode 0 gives two groups with 3D first; mode 1 gives two with 3D second; mode 2 gives one
  // 3D group; mode 3 gives one non-3D group; mode 4 gives none.
  for (const Case& c : {Case{0, 2, true, false}, Case{1, 2, false, true}, Case{2, 1, true, false},
                        Case{3, 1, false, false}, Case{4, 0, false, false}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    const PassGroups g = GroupsForDrawMode(c.mode);
    EXPECT_EQ(g.count, c.count);
    EXPECT_EQ(g.is3D[0], c.first3D);
    EXPECT_EQ(g.is3D[1], c.second3D);
  }

  CameraPassSpec specs[cameraPassCount];
  // With render mode 0, draw mode 0 and a false third argument, BlitLoad ends shader-readable and
  // DirectLoad does not. Among the first six entries, colourLoadOp is 1 only for the two Clear
  // passes, and depthLoadOp is 1 for each.
  CameraPassSpecs(0, 0, false, specs);
  EXPECT_TRUE(specs[BlitLoad].finalShaderRead);
  EXPECT_FALSE(specs[DirectLoad].finalShaderRead);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(specs[k].colourLoadOp, k == BlitClear || k == DirectClear ? 1 : 0) << k;
    EXPECT_EQ(specs[k].depthLoadOp, 1) << k;
  }
}

// The direct passes have variants that leave depth and stencil undefined,
// alike in everything else; the blit passes have none.
TEST(RenderPassChoice, DirectPassesHaveVariantsWithUndefinedDepth) {
  for (const bool texture : {false, true}) {
    CameraPassSpec specs[cameraPassCount];
    CameraPassSpecs(1, 1, texture, specs);
    for (const CameraPass pass : {DirectClear, DirectLoad, DirectSecond}) {
      const CameraPassSpec& variant = specs[WithUndefinedDepth(pass)];
      EXPECT_NE(WithUndefinedDepth(pass), pass);
      EXPECT_EQ(variant.depthLoadOp, 2);
      EXPECT_EQ(variant.colourLoadOp, specs[pass].colourLoadOp);
      EXPECT_EQ(variant.depthOnly, specs[pass].depthOnly);
      // In the direct variants, finalShaderRead follows CameraPassSpecs' third argument.
      EXPECT_EQ(variant.finalShaderRead, texture);
    }
    // Blit passes map to themselves, so indexing specs through WithUndefinedDepth stays on the
    // same entry for them.
    for (const CameraPass pass : {BlitClear, BlitLoad, BlitSecond}) EXPECT_EQ(WithUndefinedDepth(pass), pass);
  }
}

// The pixels a box can cover on a 256 x 128 target (scales that floats hold exactly): the projected corners
// widened by two pixels and clamped; row 0 at the top when flipped; not
// bounded when a corner is at or behind the eye.
TEST(ProjectedPixels, BoundsTheProjectedBoxOrSaysItCannot) {
  const Matrix4x4 identity = Matrix4x4::identity;
  // An orthographic view of x in [0, 256] and y in [0, 128] onto the target.
  const Matrix4x4 ortho(2.0f / 256, 0, 0, 0, 0, 2.0f / 128, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1);
  // A perspective projection with w = -z (the eye looks along -z).
  const Matrix4x4 perspective(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, -1, 0, 0, 0, 0);
  const Matrix4x4 moveRight(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 50, 0, 0, 1);
  struct Case {
    const char* name;
    const Matrix4x4& viewProjection;
    const Matrix4x4& model;
    Vector3 centre, half;
    bool flip;
    std::optional<PixelRect> expected;
  };
  // Worked case: a centre of (20, 118) with half (10, 5) spans x 10..30 and y 113..123. Widened by
  // two, x becomes 8..32. Flipped, y becomes 128-123-2 = 3 to 128-113+2 = 17. Unflipped, y is
  // 111..125.
  const Case cases[] = {
      {"top left, flipped", ortho, identity, {20, 118, 0}, {10, 5, 0}, true, PixelRect{8, 3, 32, 17}},
      {"same box, not flipped", ortho, identity, {20, 118, 0}, {10, 5, 0}, false, PixelRect{8, 111, 32, 125}},
      {"the model matrix moves it", ortho, moveRight, {20, 118, 0}, {10, 5, 0}, true, PixelRect{58, 3, 82, 17}},
      {"clamped to the target", ortho, identity, {0, 0, 0}, {300, 300, 1}, true, PixelRect{0, 0, 256, 128}},
      {"wholly outside: empty", ortho, identity, {-100, 64, 0}, {10, 10, 0}, true, PixelRect{0, 52, 0, 76}},
      {"in front of the eye", perspective, identity, {0, 0, -4}, {1, 1, 1}, false, PixelRect{83, 40, 173, 88}},
      {"a corner behind the eye", perspective, identity, {0, 0, -0.5f}, {1, 1, 1}, false, std::nullopt},
      {"not finite", ortho, identity, {std::numeric_limits<float>::infinity(), 0, 0}, {1, 1, 1}, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<PixelRect> got = ProjectedPixels(c.viewProjection, c.model, c.centre, c.half, 256, 128, c.flip);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(std::tie(got->x0, got->y0, got->x1, got->y1),
              std::tie(c.expected->x0, c.expected->y0, c.expected->x1, c.expected->y1));
  }
  const PixelRect a{0, 0, 10, 10}, b{5, 20, 30, 25}, empty;
  const PixelRect both = a.Union(b);
  EXPECT_EQ(std::tie(both.x0, both.y0, both.x1, both.y1), std::tie(a.x0, a.y0, b.x1, b.y1));
  // A default PixelRect is covered by any rect, and a union with it keeps the other rect's right
  // edge.
  EXPECT_TRUE(both.Covers(a) && both.Covers(b) && a.Covers(empty));
  EXPECT_FALSE(a.Covers(b));
  EXPECT_EQ(empty.Union(b).x1, b.x1);
}

// Render mode 1 gives the pass that holds the 3D pass a depth-only first
// subpass: the first passes when the 3D pass comes first, the second passes
// when it comes second, none without a 3D pass or in another mode.
TEST(RenderPassChoice, TheDepthPrepassGoesToThePassThatHoldsThe3DPass) {
  struct Case {
    uint8_t renderMode, drawMode;
    bool first, second;
  };
  // Draw modes 0 and 2 put the 3D group first and mode 1 puts it second, matching
  // GroupsForDrawMode above. Mode 3 has no 3D group.
  const Case cases[] = {{1, 0, true, false}, {1, 2, true, false}, {1, 1, false, true},
                        {1, 3, false, false}, {0, 0, false, false}, {2, 1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "render mode " << int(c.renderMode) << ", draw mode " << int(c.drawMode));
    CameraPassSpec specs[cameraPassCount];
    CameraPassSpecs(c.renderMode, c.drawMode, true, specs);
    for (CameraPass first : {BlitClear, BlitLoad, DirectClear, DirectLoad}) EXPECT_EQ(specs[first].depthOnly, c.first);
    for (CameraPass second : {BlitSecond, DirectSecond}) EXPECT_EQ(specs[second].depthOnly, c.second);
  }
}

TEST(Culling, DecisionTable) {
  struct Case {
    const char* name;
    CullInputs in;
    bool frustumVisible;
    bool culled;
    bool frustumAsked;
  };
  // Layers 1 and 3 share bit 1. The other fields keep their defaults, which the "visible" case
  // shows describe a drawable object.
  CullInputs base;
  base.objectLayers = 1;
  base.cameraLayers = 3;
  auto with = [&](auto change) {
    CullInputs in = base;
    change(in);
    return in;
  };
  // Layer, enabled and mesh checks cull without asking the frustum. With culling off or zero
  // bounds nothing is culled and the frustum is not asked, even though it would answer not
  // visible. Only the base cases reach the frustum test.
  const Case cases[] = {
      {"visible", base, true, false, true},
      {"outside the frustum", base, false, true, true},
      {"no shared layer", with([](CullInputs& i) { i.cameraLayers = 2; }), true, true, false},
      {"disabled", with([](CullInputs& i) { i.enabled = false; }), true, true, false},
      {"no mesh", with([](CullInputs& i) { i.hasMesh = false; }), true, true, false},
      {"empty mesh", with([](CullInputs& i) { i.meshEmpty = true; }), true, true, false},
      {"culling off", with([](CullInputs& i) { i.cullingOn = false; }), false, false, false},
      {"zero bounds", with([](CullInputs& i) { i.boundsZero = true; }), false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool asked = false;
    // The callback records whether CullDecision consulted the frustum, so the table checks that
    // the test is asked only after every other check passed.
    EXPECT_EQ(CullDecision(c.in, [&] { asked = true; return c.frustumVisible; }), c.culled);
    EXPECT_EQ(asked, c.frustumAsked);
  }
}

TEST(TransparentOrder, KeysPerModeAndSortOrderFirst) {
  const Vector3 camera(0, 0, 0);
  const Vector3 forward(0, 0, -1);
  // Mode 0 is the squared distance, 3² + 4² = 25. Mode 1 is the z coordinate, -7. An unknown mode
  // such as 9 gives 0.
  EXPECT_FLOAT_EQ(TransparentSortKey(0, {3, 4, 0}, camera, forward), 25);
  EXPECT_FLOAT_EQ(TransparentSortKey(1, {3, 4, -7}, camera, forward), -7);
  EXPECT_FLOAT_EQ(TransparentSortKey(2, {3, 4, -7}, camera, forward), -7); // (p - c) . (-forward)
  EXPECT_FLOAT_EQ(TransparentSortKey(9, {3, 4, -7}, camera, forward), 0);

  // Farther first, then a stable sort by sort order keeps that order within equal orders.
  int ids[4] = {0, 1, 2, 3};
  const float keys[4] = {1, 9, 4, 16};
  const float orders[4] = {0, 0, 1, 0};
  std::vector<DrawRecord> list;
  for (int i = 0; i < 4; ++i) {
    // Each record's renderable points at its id, which the order lambda and the result loop read
    // back.
    list.emplace_back(&ids[i], false);
    list.back().sortKey = keys[i];
  }
  // Keys descending give ids 3 (16), 1 (9), 2 (4), 0 (1). The stable sort by order then moves id
  // 2, the only one with order 1, to the end: 3, 1, 0, 2.
  SortByKeyDescending(list);
  StableSortByOrder(list, [&](const DrawRecord& d) { return orders[*static_cast<int*>(d.renderable)]; });
  std::vector<int> got;
  for (const DrawRecord& d : list) got.push_back(*static_cast<int*>(d.renderable));
  EXPECT_EQ(got, (std::vector<int>{3, 1, 0, 2}));
}

TEST(DrawListStorage, GrowsToTheCameraCountAndReservesOnce) {
  DrawLists lists;
  // Ensure sizes both opaque and transparent to the camera count, reserving at least 10000 entries
  // in each list.
  lists.Ensure(3, 10000);
  ASSERT_EQ(lists.opaque.size(), 3u);
  ASSERT_EQ(lists.transparent.size(), 3u);
  EXPECT_GE(lists.opaque[2].capacity(), 10000u);
  lists.Ensure(1, 10000); // never shrinks
  EXPECT_EQ(lists.opaque.size(), 3u);
}

} // namespace
} // namespace zel

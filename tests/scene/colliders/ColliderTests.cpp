// 2D box colliders: the push-out table, moving against several boxes, and the
// component's lists.
#include "Engine/core/Registries.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Collider.h"
#include "Engine/scene/Object.h"
#include "tests/scene/model/SceneFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zel {
namespace {

// A free-standing box (no owner, no placement: identity placement).
struct Box : BoxCollider2D {
  // Turns edge coordinates into the centre-and-size form the collider keeps; for edges 2, 3, 0, 1
  // that gives offset (2.5, 0.5) and size (1, 1).
  Box(float left, float right, float bottom, float top) {
    offsetX = (left + right) / 2;
    offsetY = (bottom + top) / 2;
    sizeX = right - left;
    sizeY = top - bottom;
  }
};

// Each row runs one ResolveAxis call on one axis, then checks its return value and the deltas it
// leaves. A blocked move stops 0.00025 short of contact and returns the move's sign. An unblocked
// move keeps its delta and returns it truncated toward zero, so -0.5 gives 0 and -2.5 gives -2.
TEST(BoxCollider2D, ResolveAxisTable) {
  struct Case {
    const char* name;
    float self[4], other[4]; // left, right, bottom, top
    bool xAxis;
    float dx, dy;
    int result;
    float dxAfter, dyAfter;
  };
  // First row traced: self spans x 2..3 and other x 0..1, a gap of 1. The -1.5 move is cut to -(1
  // - 0.00025) = -0.99975, and the call returns -1.
  const Case cases[] = {
      {"moving left into a box on the left", {2, 3, 0, 1}, {0, 1, 0, 1}, true, -1.5f, 0, -1, -0.99975f, 0},
      {"moving left, stopping short of it", {2, 3, 0, 1}, {0, 1, 0, 1}, true, -0.5f, 0, 0, -0.5f, 0},
      {"moving left, no y overlap", {2, 3, 5, 6}, {0, 1, 0, 1}, true, -3, 0, -3, -3, 0},
      {"moving right into a box on the right", {0, 1, 0, 1}, {2, 3, 0.5f, 2}, true, 1.5f, 0, 1, 0.99975f, 0},
      {"already overlapping in x", {0.5f, 1.5f, 0, 1}, {0, 1, 0, 1}, true, -5, 0, -5, -5, 0},
      {"touching edges count as y overlap", {2, 3, 1, 2}, {0, 1, 0, 1}, true, -1.5f, 0, -1, -0.99975f, 0},
      {"falling onto a box below", {0, 1, 3, 4}, {0, 1, 0, 1}, false, 0, -2.5f, -1, 0, -1.99975f},
      {"rising into a box above", {0, 1, 0, 1}, {0, 1, 3, 4}, false, 0, 2.5f, 1, 0, 1.99975f},
      {"the y test sees the x movement", {2, 3, 3, 4}, {0, 1, 0, 1}, false, -1.5f, -2.5f, -1, -1.5f, -1.99975f},
      {"without it the box passes beside", {2, 3, 3, 4}, {0, 1, 0, 1}, false, 0, -2.5f, -2, 0, -2.5f},
      {"short moves truncate to 0", {0, 1, 0, 1}, {5, 6, 5, 6}, false, 0.2f, -0.7f, 0, 0.2f, -0.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Box self(c.self[0], c.self[1], c.self[2], c.self[3]);
    const Box other(c.other[0], c.other[1], c.other[2], c.other[3]);
    // These are copies, because ResolveAxis writes the clipped movement back through both
    // references.
    float dx = c.dx, dy = c.dy;
    EXPECT_EQ(self.ResolveAxis(other, dx, dy, c.xAxis), c.result);
    EXPECT_NEAR(dx, c.dxAfter, 1e-6f);
    EXPECT_NEAR(dy, c.dyAfter, 1e-6f);
  }
}

// Scale 2 and then offset 10 turn the unit box into x 10..12. The wall's right edge at 9 leaves a
// gap of 1, so the -2 move clips to -0.99975.
TEST(BoxCollider2D, PlacementScalesAndMovesTheBox) {
  Transform placement;
  placement.localPosition = Vector3(10, 0, 0);
  placement.localScale = Vector3(2, 2, 1);
  Box self(0, 1, 0, 1); // x 10..12 under the placement
  self.placement = &placement;
  const Box wall(8, 9, 0, 1);
  float dx = -2, dy = 0;
  EXPECT_EQ(self.ResolveAxis(wall, dx, dy, true), -1);
  EXPECT_NEAR(dx, -0.99975f, 1e-6f);
}

// x is resolved first: the wall (x 0..1) is 1 away and clips -3 to -0.99975. The y pass then sees
// the box beside the wall rather than above it, so only the floor (top 0, gap 2) clips -3 to
// -1.99975. The list holds the box itself and a null entry, and the expected values show both are
// passed over.
TEST(BoxCollider2D, MoveAgainstResolvesXThenYAgainstEveryBox) {
  Box self(2, 3, 2, 3);
  Box wall(0, 1, 0, 10);
  Box floor(-10, 10, -1, 0);
  const std::vector<BoxCollider2D*> others = {&self, &wall, &floor, nullptr};
  float delta[2] = {-3, -3};
  // x: the wall stops the box. y: beside the wall now, so the wall answers the
  // truncated -3 first; the floor still cuts the movement.
  const Vector2 result = self.MoveAgainst(others, delta);
  // The returned x is the blocked sign. The returned y is the truncated -3 the wall reports before
  // the floor clips the delta.
  EXPECT_EQ(result, Vector2(-1, -3));
  EXPECT_NEAR(delta[0], -0.99975f, 1e-6f);
  EXPECT_NEAR(delta[1], -1.99975f, 1e-6f);
}

using ColliderSceneTest = test::SceneTest;

// Adding a BoxCollider2D to an Object2D puts it in the global instance list, the owner's colliders
// and the bound canvas. Its placement is the object's 2D transform.
TEST_F(ColliderSceneTest, ComponentJoinsAndLeavesItsLists) {
  sptr<Camera*> camera = Camera::Create(1920, 1080, 0);
  Zel::BindCanvas(camera->GetCanvas());
  Canvas& canvas = *camera->GetCanvas();
  sptr<Object2D*> object = Object2D::Create("boxed");
  auto& instances = BoxCollider2D::Instances();
  const size_t before = instances.size();

  sptr<BoxCollider2D*> box = object->AddComponent<BoxCollider2D>();
  EXPECT_EQ(instances.size(), before + 1);
  EXPECT_EQ(object->GetCollider(0), box.Get());
  EXPECT_EQ(box->PlacementTransform(), &object->transform2D);
  ASSERT_EQ(canvas.GetColliders().size(), 1u);
  float delta[2] = {0, 0};
  // With no other collider on the canvas, a zero move stays zero.
  EXPECT_EQ(box->MoveAgainstCanvas(canvas, delta), Vector2(0, 0)); // only itself on the canvas

  // Destroyed through its own handle: the owner lets go of it everywhere.
  box.Delete();
  EXPECT_EQ(instances.size(), before);
  EXPECT_TRUE(object->colliders.empty());
  // The component count drops to 0 as well, so the collider has also left the object's general
  // component list.
  EXPECT_EQ(object->GetComponentCount(), 0u);
  EXPECT_TRUE(canvas.GetColliders().empty());

  // Destroying the object takes its colliders along.
  object->AddComponent<BoxCollider2D>();
  object.Delete();
  EXPECT_EQ(instances.size(), before);
  EXPECT_TRUE(canvas.GetColliders().empty());
}

// Collider2D's slot must come before BoxCollider2D's. Each slot's position indexes its update
// function in ComponentUpdateList.
TEST(BoxCollider2D, UpdatesAreRegisteredInOrder) {
  const auto& slots = ComponentUpdateSlots();
  const auto collider = std::find(slots.begin(), slots.end(), ComponentUpdateSlot::Collider2D);
  const auto box = std::find(slots.begin(), slots.end(), ComponentUpdateSlot::BoxCollider2D);
  ASSERT_NE(collider, slots.end());
  ASSERT_NE(box, slots.end());
  EXPECT_LT(collider, box);
  EXPECT_EQ(ComponentUpdateList[static_cast<size_t>(collider - slots.begin())], &Collider2D::UpdateAll);
  EXPECT_EQ(ComponentUpdateList[static_cast<size_t>(box - slots.begin())], &BoxCollider2D::UpdateAll);
  Collider2D::UpdateAll();
  BoxCollider2D::UpdateAll();
  // Running both passes with no plain Collider2D created leaves that instance list empty.
  EXPECT_TRUE(Collider2D::Instances().empty());
}

} // namespace
} // namespace zel

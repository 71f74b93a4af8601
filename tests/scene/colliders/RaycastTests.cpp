// Ray casts: the slab test with its widening, hit order, screen rays.
#include "Engine/scene/Camera.h"
#include "Engine/scene/Raycast.h"
#include "tests/scene/model/SceneFixture.h"

#include <vector>

namespace zel {
namespace {

using test::Near;

// A cube of side 2 centred on the origin, shared by the table.
const AABB unitBox(Vector3(-1, -1, -1), Vector3(1, 1, 1));

// Each row casts one ray at unitBox. A distance of -1 means a miss, and the normal then keeps the
// (7, 7, 7) sentinel. Moving against an axis, the hit comes 0.0002 early (5 - 1 - 0.0002 =
// 3.9998); along +z it is the exact 4. A ray beside a face still hits 0.00005 outside it, but not
// 0.0002 outside.
TEST(Raycast, RayAgainstBoxTable) {
  struct Case {
    const char* name;
    Vector3 origin, direction;
    float distance; // -1: miss
    Vector3 normal;
  };
  const Case cases[] = {
      {"along +z: parallel axes infinite, z not widened", {0, 0, -5}, {0, 0, 1}, 4, {0, 0, -1}},
      {"against the axis: widened by 0.0002", {0, 0, 5}, {0, 0, -1}, 3.9998f, {0, 0, 1}},
      {"origin inside: the exit", {0, 0, 0}, {0, 0, 1}, 1, {0, 0, 1}},
      {"box behind the ray", {0, 0, 5}, {0, 0, 1}, -1, {7, 7, 7}},
      {"parallel and beside the box", {-5, 2, 0}, {1, 0, 0}, -1, {7, 7, 7}},
      {"grazing inside the widening", {-5, 1.00005f, 0}, {1, 0, 0}, 4, {-1, 0, 0}},
      {"grazing outside the widening", {-5, 1.0002f, 0}, {1, 0, 0}, -1, {7, 7, 7}},
      {"from above", {0, 10, 0}, {0, -1, 0}, 8.9998f, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vector3 normal(7, 7, 7); // untouched on a miss
    const float t = RayIntersectsAABB(c.origin, c.direction, unitBox, normal);
    EXPECT_NEAR(t, c.distance, 1e-5f);
    EXPECT_EQ(normal, c.normal);
  }
}

// far and near lie on the -z ray at distances of about 19 and 4, and aside is off the ray. The
// type-0 entry is not a box and is never reported.
TEST(Raycast, HitsComeSortedAndFirstHitStopsEarly) {
  AABB far(Vector3(-1, -1, -21), Vector3(1, 1, -19));
  AABB near(Vector3(-1, -1, -6), Vector3(1, 1, -4));
  AABB aside(Vector3(5, 5, -6), Vector3(6, 6, -4));
  GenericCollider notABox;
  const std::vector<GenericCollider*> colliders = {&notABox, &far, &aside, &near};
  const Vector3 origin(0, 0, 0), forward(0, 0, -1);

  std::vector<RaycastHit> hits;
  // With the last argument false, the cast stops at the first hit in list order: index 1 (far),
  // not the nearest.
  EXPECT_TRUE(Raycast(origin, forward, colliders, hits, false));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].index, 1u); // first in the list, not the nearest

  hits.clear();
  // With true, every hit is gathered and sorted by distance: near (index 3) at 3.9998, then far.
  EXPECT_TRUE(Raycast(origin, forward, colliders, hits, true));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].index, 3u);
  EXPECT_NEAR(hits[0].distance, 3.9998f, 1e-5f);
  EXPECT_TRUE(Near(hits[0].point, Vector3(0, 0, -3.9998f)));
  EXPECT_EQ(hits[0].normal, Vector3(0, 0, 1));
  EXPECT_EQ(hits[1].index, 1u);

  // Earlier hits stay and are sorted with the new ones.
  std::vector<RaycastHit> mixed = {{9, 10, {}, {}}};
  EXPECT_TRUE(Raycast(origin, forward, colliders, mixed, true));
  ASSERT_EQ(mixed.size(), 3u);
  EXPECT_EQ(mixed[0].index, 3u);
  EXPECT_EQ(mixed[1].index, 9u);
  EXPECT_EQ(mixed[2].index, 1u);

  std::vector<RaycastHit> none;
  // The reverse ray along +z hits nothing and returns false.
  EXPECT_FALSE(Raycast(origin, Vector3(0, 0, 1), colliders, none, true));
  EXPECT_EQ(notABox.GetType(), 0);
  EXPECT_EQ(near.GetType(), 1);
}

using RaycastSceneTest = test::SceneTest;

// Screen point (0, 0) is the view centre. From (1, 2, 3) facing -x, the ray meets the target's +x
// face at x = -8: 9 units away, at (-8, 2, 3). offAxis sits at y 10..12 and is missed.
TEST_F(RaycastSceneTest, ScreenCentreCastsAlongTheCameraForward) {
  sptr<Camera*> camera = Camera::Create(1920, 1080, 0);
  camera->transform->SetPosition(1, 2, 3);
  camera->transform->SetRotation(0, 90, 0); // forward (-1, 0, 0)
  camera->Update();
  AABB target(Vector3(-10, 1, 2), Vector3(-8, 3, 4));
  AABB offAxis(Vector3(-10, 10, 2), Vector3(-8, 12, 4));
  const std::vector<GenericCollider*> colliders = {&offAxis, &target};
  std::vector<RaycastHit> hits;
  EXPECT_TRUE(RaycastFromScreen(camera, Vector2(0, 0), colliders, hits, true));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].index, 1u);
  EXPECT_NEAR(hits[0].distance, 9, 1e-3f);
  EXPECT_TRUE(Near(hits[0].point, Vector3(-8, 2, 3), 1e-3f));
  EXPECT_EQ(hits[0].normal, Vector3(1, 0, 0));

  // Towards the right edge of the view the ray leans to the camera's right ((0, 0, -1) here).
  hits.clear();
  AABB right(Vector3(-10, -20, -30), Vector3(-8, 20, -3));
  EXPECT_TRUE(RaycastFromScreen(camera, Vector2(0.9f, 0), {&right}, hits, false));
  // The box spans z -30..-3, only on the camera's right (-z) side, so the ray leaning left misses
  // it. Assigning {} empties hits before the call.
  EXPECT_FALSE(RaycastFromScreen(camera, Vector2(-0.9f, 0), {&right}, hits = {}, false));
}

} // namespace
} // namespace zel

// Frustum planes and the sphere and box culling tests, boundaries included.
#include "Engine/scene/MeshBounds.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Frustum.h"
#include "tests/scene/model/SceneFixture.h"

#include <cmath>

namespace zel {
namespace {

using test::Near;
using FrustumTest = test::SceneTest;

// An orthographic frustum 2 x 2 wide, from 0.1 to 1000, looking down -z from the origin.
Frustum OrthoBox() {
  FrustumShape shape;
  shape.orthographic = true;
  return Frustum::FromShape(shape);
}

TEST(Frustum, PlanesAndTheirDistances) {
  const Plane plane(Vector3(0, 0, -5), Vector3(0, 0, 1));
  EXPECT_EQ(plane.distance, -5);
  EXPECT_EQ(plane.SignedDistance(Vector3(3, 4, -2)), 3);
  const Plane fallback;
  EXPECT_EQ(fallback.normal, Vector3(0, 1, 0));
  EXPECT_EQ(fallback.distance, 0);

  const Frustum f = OrthoBox();
  EXPECT_TRUE(Near(f.planes[Frustum::Near].normal, Vector3(0, 0, -1)));
  EXPECT_NEAR(f.planes[Frustum::Near].distance, 0.1f, 1e-7f);
  EXPECT_TRUE(Near(f.planes[Frustum::Far].normal, Vector3(0, 0, 1)));
  EXPECT_NEAR(f.planes[Frustum::Far].distance, -1000, 1e-3f);
  EXPECT_TRUE(Near(f.planes[Frustum::Right].normal, Vector3(-1, 0, 0)));
  EXPECT_TRUE(Near(f.planes[Frustum::Left].normal, Vector3(1, 0, 0)));
  EXPECT_TRUE(Near(f.planes[Frustum::Top].normal, Vector3(0, -1, 0)));
  EXPECT_TRUE(Near(f.planes[Frustum::Bottom].normal, Vector3(0, 1, 0)));
}

TEST(Frustum, SphereCullingIsStrictAndBoxCullingIsNot) {
  const Frustum f = OrthoBox(); // the right slot's plane is x = 1, facing -x
  struct Case {
    const char* name;
    Vector3 centre;
    float radius;
    bool visible;
  };
  const Case spheres[] = {
      {"centre inside", {0, 0, -5}, 0.5f, true},
      {"touching the side plane from outside", {2, 0, -5}, 1, false},
      {"crossing the side plane", {2, 0, -5}, 1.0001f, true},
      {"behind the camera", {0, 0, 2}, 1, false},
      {"beyond the far plane", {0, 0, -1002}, 1, false},
      {"straddling the near plane", {0, 0, 0.5f}, 1, true},
  };
  for (const Case& c : spheres) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(f.IsSphereVisible(c.centre, c.radius), c.visible);
  }

  struct BoxCase {
    const char* name;
    FrustumBox box;
    bool visible;
  };
  const BoxCase boxes[] = {
      {"reach equals the distance", {{1, 1, 1}, {2, 0, -5}}, true},
      {"just beyond", {{1, 1, 1}, {2.001f, 0, -5}}, false},
      {"inside", {{0.1f, 0.1f, 0.1f}, {0, 0, -5}}, true},
      {"above the top plane", {{1, 0.5f, 1}, {0, 1.6f, -5}}, false},
  };
  for (const BoxCase& c : boxes) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(f.IsBoxVisible(c.box), c.visible);
  }
}

TEST_F(FrustumTest, BoundsUnderATransform) {
  sptr<Camera*> camera = Camera::Create(1920, 1080, 0);
  camera->SetOrthographic(true);
  camera->Update();
  Transform3D placement;

  MeshBounds none;
  none.type = BoundsType::None;
  placement.SetPosition(0, 0, 50); // behind the camera
  EXPECT_TRUE(camera->frustum.TestBounds(*camera, placement, none));

  MeshBounds sphere;
  sphere.SetFromMinMax(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f));
  EXPECT_FALSE(camera->frustum.TestBounds(*camera, placement, sphere));
  // Radius times the largest scale: 0.866 x 4 reaches over the side plane at x = 1.
  placement.SetPosition(4, 0, -5);
  EXPECT_FALSE(camera->frustum.TestBounds(*camera, placement, sphere));
  placement.SetScale(4, 1, 1);
  EXPECT_TRUE(camera->frustum.TestBounds(*camera, placement, sphere));
  // A mirrored object is as large as its unmirrored twin.
  placement.SetScale(-4, 1, 1);
  EXPECT_TRUE(camera->frustum.TestBounds(*camera, placement, sphere));

  // Box: the full world size serves as extents, so a unit box 1 beyond the plane still counts.
  MeshBounds box = sphere;
  box.type = BoundsType::Box;
  placement.SetScale(1, 1, 1);
  placement.SetPosition(2, 0, -5);
  EXPECT_TRUE(camera->frustum.TestBounds(*camera, placement, box));
  placement.SetPosition(2.01f, 0, -5);
  EXPECT_FALSE(camera->frustum.TestBounds(*camera, placement, box));
}

TEST_F(FrustumTest, PerspectiveFrustumFollowsTheCamera) {
  sptr<Camera*> camera = Camera::Create(1920, 1080, 0);
  camera->transform->SetPosition(0, 0, 10);
  camera->transform->SetRotation(0, 90, 0); // looking down -x
  camera->Update();
  const Frustum& f = camera->frustum;
  EXPECT_TRUE(f.IsSphereVisible(Vector3(-50, 0, 10), 0.1f));
  EXPECT_FALSE(f.IsSphereVisible(Vector3(50, 0, 10), 0.1f));    // behind
  EXPECT_FALSE(f.IsSphereVisible(Vector3(-1001, 0, 10), 0.1f)); // beyond far
  // Half the horizontal field of view is 40 degrees: 50 ahead, about 42 to either side.
  EXPECT_TRUE(f.IsSphereVisible(Vector3(-50, 0, 10 + 41), 0.1f));
  EXPECT_FALSE(f.IsSphereVisible(Vector3(-50, 0, 10 + 43), 0.1f));
  EXPECT_TRUE(f.IsSphereVisible(Vector3(-50, 0, 10 - 41), 0.1f));
  EXPECT_FALSE(f.IsSphereVisible(Vector3(-50, 0, 10 - 43), 0.1f));
  // Vertically 50 * tan(40) / (16/9) is about 23.6.
  EXPECT_TRUE(f.IsSphereVisible(Vector3(-50, 23, 10), 0.1f));
  EXPECT_FALSE(f.IsSphereVisible(Vector3(-50, 24.5f, 10), 0.1f));
  // The plane in the right slot bounds the camera's left side (right is (0, 0, -1) here).
  EXPECT_LT(f.planes[Frustum::Right].SignedDistance(Vector3(-50, 0, 10 + 43)), 0);

  // Every side normal is a unit vector pointing into the volume.
  for (int slot = 0; slot < 4; ++slot) {
    EXPECT_NEAR(f.planes[slot].normal.Length(), 1, 1e-5) << slot;
    EXPECT_GT(f.planes[slot].SignedDistance(Vector3(-50, 0, 10)), 0) << slot;
  }
}

} // namespace
} // namespace zel

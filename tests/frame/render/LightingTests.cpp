// Light assignment per draw: directional lights first, the light map's lights
// in range and on a shared layer, at most 64, farther ones replaced by nearer.
#include "Engine/scene/Light.h"
#include "Engine/frame/detail/Lighting.h"
#include "tests/scene/model/SceneFixture.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

class LightAssignmentTest : public test::SceneTest {
protected:
  Light* Point(const Vector3& p, float range, uint64_t layers = 1) {
    sptr<Light*> light = Light::Create(0, range, 1);
    light->SetPosition(p);
    light->layerMask = layers;
    return light.Get();
  }
  Light* Directional() { return Light::Create(Light::directional, 0, 1).Get(); }
  DrawRecord d;
};

TEST_F(LightAssignmentTest, DirectionalFirstThenLightsInRangeOnASharedLayer) {
  Light* near = Point({1, 0, 0}, 2);
  Point({50, 0, 0}, 2);             // out of reach
  Point({0, 1, 0}, 2, 2);           // another layer
  Light* sun = Directional();
  AssignLightsToDraw(d, *scene, {0, 0, 0}, scene->maxLightRange + 0.5f, 1);
  ASSERT_EQ(d.lightCount, 2);
  EXPECT_EQ(d.lights[0].light, sun);
  EXPECT_EQ(d.lights[0].distance, 0);
  EXPECT_EQ(d.lights[1].light, near);
  EXPECT_FLOAT_EQ(d.lights[1].distance, 1);
}

TEST_F(LightAssignmentTest, FarFromEveryLightOnlyTheDirectionalOnesRemain) {
  Point({1, 0, 0}, 2);
  Light* sun = Directional();
  AssignLightsToDraw(d, *scene, {100, 0, 0}, scene->maxLightRange + 0.5f, 1);
  ASSERT_EQ(d.lightCount, 1);
  EXPECT_EQ(d.lights[0].light, sun);
}

TEST_F(LightAssignmentTest, DirectionalLightsStopAtSixtyFour) {
  for (int i = 0; i < 70; ++i) Directional();
  AssignLightsToDraw(d, *scene, {0, 0, 0}, 1, 1);
  EXPECT_EQ(d.lightCount, maxLightsPerDraw);
}

TEST(LightCandidates, AFullListReplacesItsFarthestEntryWithANearerLight) {
  DrawRecord d;
  // Distinct addresses; never dereferenced.
  static char storage[128];
  auto fakeLight = [](int i) { return reinterpret_cast<Light*>(storage + i); };
  Light* fake = fakeLight(0);
  d.lights[0] = {fake, 0}; // a directional light
  d.lightCount = 1;
  for (int i = 1; i < 64; ++i) AddLightCandidate(d, fakeLight(i), static_cast<float>(10 + i));
  ASSERT_EQ(d.lightCount, 64);
  AddLightCandidate(d, fakeLight(64), 5); // nearer than every point light: replaces the farthest (73)
  EXPECT_EQ(d.lights[63].light, fakeLight(64));
  AddLightCandidate(d, fakeLight(65), 1000); // farther than all: dropped
  for (const DrawLight& entry : d.lights) EXPECT_NE(entry.light, fakeLight(65));
  EXPECT_EQ(d.lights[0].light, fake); // directional lights are never replaced
  AddLightCandidate(d, fakeLight(66), 10.5f); // replaces the farthest remaining entry (72, at index 62)
  EXPECT_EQ(d.lights[62].light, fakeLight(66));
}

} // namespace
} // namespace zel

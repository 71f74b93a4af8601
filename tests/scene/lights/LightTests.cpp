// Lights: the 64-byte GPU record, upload on change, the light map and the
// scene's largest range.
#include "Engine/scene/Light.h"
#include "Engine/scene/Scene.h"
#include "tests/scene/model/SceneFixture.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace zel {
namespace {

// Helpers over the fixture's recorded GPU writes (gpu.writes) and the scene's light map.
class LightTest : public test::SceneTest {
protected:
  // The record of the light's last upload, after the scene's per-frame step.
  LightGpuRecord Uploaded(const sptr<Light*>& light) {
    // Runs the per-frame step and then the flush, both needed before a dirty light's upload shows
    // up in gpu.writes.
    scene->Update();
    Flush();
    const VkBuffer target = light->buffer.GetRecord()->buffer;
    // Scans newest first, so a light uploaded several times yields its latest record. Each write
    // must cover the whole 64-byte record from offset 0.
    for (auto it = gpu.writes.rbegin(); it != gpu.writes.rend(); ++it) {
      if (it->buffer != target) continue;
      EXPECT_EQ(it->offset, 0u);
      EXPECT_EQ(it->bytes.size(), 64u);
      LightGpuRecord record;
      std::memcpy(&record, it->bytes.data(), sizeof(record));
      return record;
    }
    ADD_FAILURE() << "no upload";
    return {};
  }

  // Counts every write aimed at this light's buffer, whatever its offset or size.
  size_t UploadCount(const sptr<Light*>& light) {
    size_t n = 0;
    for (const auto& write : gpu.writes)
      n += write.buffer == light->buffer.GetRecord()->buffer;
    return n;
  }

  // Looks the light up at its own position, so a light missing from the map, or indexed somewhere
  // else, reads as absent.
  bool InLightMap(const sptr<Light*>& light) {
    std::vector<nodeItem<Light*>> found;
    scene->lightMap.FindAtPoint(light->GetPosition(), found);
    for (const auto& entry : found)
      if (entry.item == light.Get()) return true;
    return false;
  }
};

// A new light raises the scene's largest range to its own 5, takes index 0 and joins the map. It
// stays dirty until the next update sends it.
TEST_F(LightTest, RecordLayoutOfANewLight) {
  sptr<Light*> light = Light::Create(1, 5, 1);
  EXPECT_EQ(scene->maxLightRange, 5);
  EXPECT_EQ(light->sceneIndex, 0);
  EXPECT_TRUE(InLightMap(light));
  EXPECT_TRUE(light->dirty);

  const LightGpuRecord r = Uploaded(light);
  EXPECT_FALSE(light->dirty);
  EXPECT_EQ(r.type, 1);
  EXPECT_EQ(r.flag, 1);
  EXPECT_EQ(r.range, 5.0f);
  EXPECT_EQ(r.padding0, 0);
  EXPECT_EQ(r.position[0], 0);
  EXPECT_EQ(r.position[2], 0);
  EXPECT_EQ(r.direction[0], 0);
  EXPECT_EQ(r.direction[1], 0);
  EXPECT_EQ(r.direction[2], 1);
  EXPECT_EQ(r.color[0], 1);
  EXPECT_EQ(r.color[1], 1);
  EXPECT_EQ(r.color[2], 1);
  EXPECT_EQ(r.intensity, 1);
  // These offsets split the 64 bytes into a 16-byte header, position, direction, a 12-byte color,
  // and the 4-byte intensity at 60.
  EXPECT_EQ(offsetof(LightGpuRecord, position), 16u);
  EXPECT_EQ(offsetof(LightGpuRecord, direction), 32u);
  EXPECT_EQ(offsetof(LightGpuRecord, color), 48u);
  EXPECT_EQ(offsetof(LightGpuRecord, intensity), 60u);
}

// The record holds linear color while GetColor keeps the sRGB input. Alpha goes through the same
// conversion and multiplies the intensity, so alpha 0.5 at intensity 2 gives 2 × 0.21404114 ≈
// 0.428.
TEST_F(LightTest, RecordCases) {
  struct Case {
    const char* name;
    Vector4 color;
    float intensity;
    int flag;
    Vector3 position;
    Vector3 euler;
    Vector3 linear;
    float fourth;
    Vector3 direction;
  };
  const float half = 0.21404114f; // 0.5 from sRGB to linear
  const Case cases[] = {
      {"orange at intensity 2", {1, 0.5f, 0, 1}, 2, 1, {0, 0, 0}, {0, 0, 0}, {1, half, 0}, 2, {0, 0, 1}},
      {"half alpha scales the intensity",
       {1, 0.5f, 0, 0.5f},
       2,
       1,
       {0, 0, 0},
       {0, 0, 0},
       {1, half, 0},
       2 * half,
       {0, 0, 1}},
      {"placed, turned, flagged", {1, 1, 1, 1}, 1, 300, {1, 2, 3}, {0, 90, 0}, {1, 1, 1}, 1, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sptr<Light*> light = Light::Create(0, 1, 1);
    light->SetColor(c.color.x, c.color.y, c.color.z, c.color.w);
    light->SetIntensity(c.intensity);
    // The flag is stored in one byte, so 300 arrives as 300 - 256 = 44.
    light->SetFlag(c.flag);
    light->SetPosition(c.position);
    // A 90° yaw turns the default +z direction into +x.
    light->SetRotation(c.euler.x, c.euler.y, c.euler.z);
    const LightGpuRecord r = Uploaded(light);
    EXPECT_EQ(light->GetColor(), c.color); // kept in sRGB
    EXPECT_EQ(r.flag, static_cast<uint8_t>(c.flag));
    EXPECT_TRUE(test::Near(Vector3(r.color[0], r.color[1], r.color[2]), c.linear, 1e-7f));
    EXPECT_NEAR(r.intensity, c.fourth, 1e-7f);
    EXPECT_TRUE(test::Near(Vector3(r.position[0], r.position[1], r.position[2]), c.position));
    EXPECT_TRUE(test::Near(Vector3(r.direction[0], r.direction[1], r.direction[2]), c.direction));
    light.Delete();
  }
}

// A setter marks the light dirty even when the value does not change, so one more upload follows.
// With no setter call, an update sends nothing.
TEST_F(LightTest, EverySetterUploadsAgainEvenWithTheSameValue) {
  sptr<Light*> light = Light::Create(1, 5, 1);
  Uploaded(light);
  const size_t uploads = UploadCount(light);
  scene->Update();
  Flush();
  EXPECT_EQ(UploadCount(light), uploads); // clean: nothing to send
  light->SetIntensity(light->GetIntensity());
  Uploaded(light);
  EXPECT_EQ(UploadCount(light), uploads + 1);
}

// Type 2 lights stay out of the map even after being placed, yet they keep their position. Turning
// by 180° flips the direction to -z.
TEST_F(LightTest, LightMapHoldsPositionedLightsOnly) {
  sptr<Light*> point = Light::Create(1, 5, 1);
  sptr<Light*> sun = Light::Create(2, 5, 1);
  EXPECT_FALSE(InLightMap(sun));
  point->SetPosition(3, 4, 5);
  EXPECT_TRUE(InLightMap(point));
  sun->SetPosition(3, 4, 5);
  sun->SetRotation(Quaternion(0, 180, 0));
  EXPECT_FALSE(InLightMap(sun));
  EXPECT_EQ(sun->GetPosition(), Vector3(3, 4, 5));
  const LightGpuRecord r = Uploaded(sun);
  EXPECT_EQ(r.type, 2);
  EXPECT_NEAR(r.direction[2], -1, 1e-6f);

  const Vector3 where = point->GetPosition();
  // Deleting removes the light from the map at once; its buffer release reaches gpu.released only
  // at the flush.
  point.Delete();
  std::vector<nodeItem<Light*>> found;
  scene->lightMap.FindAtPoint(where, found);
  EXPECT_TRUE(found.empty());
  Flush();
  EXPECT_FALSE(gpu.released.empty()); // its buffer went too
}

// The maximum is recomputed only when the changed light held it. Lowering a from 5 to 4 leaves b's
// 10. With a back at 5 and b down to 3, it becomes 5. Deleting a leaves 3 and renumbers b to index
// 0.
TEST_F(LightTest, LargestRangeFollowsTheLightsInTheMap) {
  sptr<Light*> a = Light::Create(1, 5, 1);
  sptr<Light*> b = Light::Create(0, 10, 1);
  EXPECT_EQ(scene->maxLightRange, 10);
  a->SetRange(4); // not the maximum: unchanged
  EXPECT_EQ(scene->maxLightRange, 10);
  a->SetRange(5);
  b->SetRange(3);
  EXPECT_EQ(scene->maxLightRange, 5);
  a.Delete();
  EXPECT_EQ(scene->maxLightRange, 3);
  EXPECT_EQ(b->sceneIndex, 0);

  // Directional lights reach everything and neither raise nor lower the maximum.
  sptr<Light*> sun = Light::Create(2, 100, 1);
  EXPECT_EQ(scene->maxLightRange, 3);
  sun->SetRange(200);
  EXPECT_EQ(scene->maxLightRange, 3);
  b->SetRange(1); // recomputed without the sun
  EXPECT_EQ(scene->maxLightRange, 1);
  sun.Delete();
  EXPECT_EQ(scene->maxLightRange, 1);
  b.Delete();
  // With no map lights left, the maximum falls back to 0.
  EXPECT_EQ(scene->maxLightRange, 0);
}

// The fixture's scene is replaced by hand and the new one bound, so the fixture still has a scene
// afterwards. Each of the three lights gives one buffer release at the flush.
TEST_F(LightTest, DeletingTheSceneDeletesItsLights) {
  sptr<Light*> a = Light::Create(1, 5, 1);
  sptr<Light*> sun = Light::Create(2, 50, 1);
  sptr<Light*> b = Light::Create(1, 7, 1);
  delete scene;
  scene = new Scene("after");
  Zel::BindScene(scene);
  EXPECT_TRUE(a == nullptr);
  EXPECT_TRUE(sun == nullptr);
  EXPECT_TRUE(b == nullptr);
  Flush();
  EXPECT_EQ(gpu.released.size(), 3u);
}

} // namespace
} // namespace zel

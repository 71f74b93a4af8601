// zel::Light: a light source of a scene, with a transform (position and
// direction), an sRGB colour, an intensity, a range and a type, mirrored into
// a 64-byte GPU record (zel::LightGpuRecord) that the renderer's lighting
// reads. A light stands in its scene's light list and, unless directional
// (type 2), in the scene's light map at its position; the lights keep the
// scene's largest range (maxLightRange) of the lights in the map, which the
// renderer widens its light search by. Every setter marks the light dirty
// (even with an unchanged value); the scene's per-frame step uploads the
// record of each dirty light once.
//
// Known limits: main thread only. Directional lights reach every renderable
// and never count towards maxLightRange.
#pragma once

#include "Engine/core/Quaternion.h"
#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/scene/Transform3D.h"
#include "Engine/vulkan/Buffer.h"

#include <cstdint>

namespace zel {

class Scene;

// The light's record as the shaders read it (a GPU format, little-endian).
struct LightGpuRecord {
  int32_t type = 0;
  int32_t flag = 0;
  float range = 0;
  float padding0 = 0;
  float position[3] = {};
  float padding1 = 0;
  float direction[3] = {}; // the world rotation applied to (0, 0, 1)
  float padding2 = 0;
  float color[3] = {}; // linear
  float intensity = 0; // times the linear alpha
};
static_assert(sizeof(LightGpuRecord) == 64, "the light record is 64 bytes");

class Light {
public:
  static constexpr uint8_t directional = 2;

  Light(uint8_t lightType, float lightRange, float lightIntensity);
  Light(const Light&) = delete;
  Light& operator=(const Light&) = delete;
  ~Light();

  // A light in the bound scene's list (and light map unless directional).
  static sptr<Light*> Create(int type, float range, float intensity);

  // Uploads the GPU record when dirty.
  void Update();
  void UploadBuffer();
  LightGpuRecord BuildRecord() const;

  void SetRange(float newRange);
  void SetIntensity(float value);
  // sRGB, stored unchanged.
  void SetColor(float r, float g, float b, float a);
  void SetPosition(const Vector3& p);
  void SetPosition(float x, float y, float z);
  // Euler degrees.
  void SetRotation(float x, float y, float z);
  void SetRotation(const Quaternion& q);
  // Passed to the shader unchanged (narrowed to 8 bits).
  void SetFlag(int value);

  float GetIntensity() const { return intensity; }
  float GetRange() const { return range; }
  Vector4 GetColor() const { return color; }
  Vector3 GetPosition() const { return transform.GetPosition(); }

  // Moves the light in its scene's light map from oldPosition to its position.
  void UpdateLightMap(const Vector3& oldPosition);
  // Keeps the scene's maxLightRange after this light's range went from oldRange to newRange.
  void UpdateSceneMaxRange(float newRange, float oldRange);

  uint64_t layerMask = 1;
  Scene* scene = nullptr;
  Transform3D transform;
  Vector4 color{1, 1, 1, 1};
  float intensity;
  float range;
  uint8_t type;
  uint8_t flag = 1;
  bool dirty = false;
  vk::Buffer buffer;
  int32_t sceneIndex = -1;
};

} // namespace zel

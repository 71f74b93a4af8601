// zel::Light, so far the part the scene model relies on: membership in its
// scene's light list and light map, the scene's largest light range, and its
// 64-byte GPU buffer. The GPU record, colours and the remaining setters come
// with the lighting work that completes this class.
//
// Known limits: main thread only. Type 2 (directional) lights never enter the
// light map.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/scene/Transform3D.h"
#include "Engine/vulkan/Buffer.h"

#include <cstdint>

namespace zel {

class Scene;

class Light {
public:
  Light(uint8_t lightType, float lightRange, float lightIntensity);
  Light(const Light&) = delete;
  Light& operator=(const Light&) = delete;
  ~Light();

  // A light in the bound scene's list (and light map unless type 2).
  static sptr<Light*> Create(int type, float range, float intensity);

  // Uploads the GPU record when dirty.
  void Update();
  void SetRange(float newRange);
  void SetPosition(const Vector3& p);
  void SetPosition(float x, float y, float z) { SetPosition(Vector3(x, y, z)); }
  Vector3 GetPosition() const { return transform.GetPosition(); }
  float GetRange() const { return range; }
  void UpdateLightMap(const Vector3& oldPosition);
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

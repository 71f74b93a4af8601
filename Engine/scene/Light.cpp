// zel::Light: list and map membership, the scene's largest range, its buffer.
#include "Engine/scene/Light.h"

#include "Engine/scene/Scene.h"

namespace zel {

namespace {
constexpr uint8_t directional = 2;
constexpr uint32_t recordSize = 64;
} // namespace

Light::Light(uint8_t lightType, float lightRange, float lightIntensity)
    : intensity(lightIntensity), range(lightRange), type(lightType) {
  scene = Zel::GetBoundScene();
  UpdateLightMap(Vector3(0, 0, 0));
  Graphics::CreateBuffer(recordSize, &buffer, BufferType::UniformHostCopySrc);
  dirty = true;
  UpdateSceneMaxRange(range, 0);
}

Light::~Light() {
  if (scene != nullptr) {
    scene->EraseIndexed(scene->lights, this, sceneIndex, &Light::sceneIndex);
    UpdateSceneMaxRange(0, range);
    if (scene->lightMapEnabled && type != directional) scene->lightMap.Remove(this, GetPosition());
  }
  if (buffer != nullptr) Graphics::FreeBuffer(&buffer);
}

sptr<Light*> Light::Create(int type, float range, float intensity) {
  sptr<Light*> light(new Light(static_cast<uint8_t>(type), range, intensity), 0);
  if (light->scene != nullptr) PushIndexed(light->scene->lights, light, light->sceneIndex);
  return light;
}

void Light::Update() {
  if (!dirty) return;
  dirty = false;
}

void Light::SetRange(float newRange) {
  const float old = range;
  range = newRange;
  UpdateSceneMaxRange(newRange, old);
  dirty = true;
}

void Light::SetPosition(const Vector3& p) {
  const Vector3 old = GetPosition();
  transform.SetPosition(p);
  dirty = true;
  UpdateLightMap(old);
}

void Light::UpdateLightMap(const Vector3& oldPosition) {
  if (scene != nullptr && scene->lightMapEnabled && type != directional)
    scene->lightMap.Move(this, oldPosition, GetPosition());
}

void Light::UpdateSceneMaxRange(float newRange, float oldRange) {
  if (scene == nullptr) return;
  float& maxRange = scene->maxLightRange;
  const float effective = type == directional ? 0.0f : newRange;
  if (newRange > maxRange) {
    maxRange = effective;
  } else if (oldRange == maxRange) {
    // The light held the maximum: recompute it; lights destroyed earlier in a
    // scene's teardown test null and are skipped.
    maxRange = 0;
    for (const sptr<Light*>& light : scene->lights)
      if (light != nullptr && light->range > maxRange) maxRange = light->range;
  }
}

} // namespace zel

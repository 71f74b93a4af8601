// zel::Light: list and map membership, the scene's largest range, the GPU record.
#include "Engine/scene/Light.h"

#include "Engine/scene/Scene.h"

namespace zel {

// Keeps a light's scene bookkeeping and its GPU record in step. The constructor binds the light to
// the currently bound scene, enters it into the light map, creates its uniform buffer and counts
// its range; Create then appends it to the scene's light list, and the destructor undoes each
// step. Setters change the values and set dirty, and those that touch the transform also move the
// light-map entry from the position read before the change. Update turns dirty into one upload of
// BuildRecord's record.
Light::Light(uint8_t lightType, float lightRange, float lightIntensity)
    : intensity(lightIntensity), range(lightRange), type(lightType) {
  scene = Zel::GetBoundScene();
  UpdateLightMap(Vector3(0, 0, 0));
  Graphics::CreateBuffer(sizeof(LightGpuRecord), &buffer, BufferType::UniformHostCopySrc);
  // Set so that the first Update fills the new buffer.
  dirty = true;
  UpdateSceneMaxRange(range, 0);
}

Light::~Light() {
  if (scene != nullptr) {
    // Erased before the range update below, so a recomputed maximum no longer counts this light.
    scene->EraseIndexed(scene->lights, this, sceneIndex, &Light::sceneIndex);
    UpdateSceneMaxRange(0, range);
    if (scene->lightMapEnabled && type != directional) scene->lightMap.Remove(this, GetPosition());
  }
  if (buffer != nullptr) Graphics::FreeBuffer(&buffer);
}

sptr<Light*> Light::Create(int type, float range, float intensity) {
  sptr<Light*> light(new Light(static_cast<uint8_t>(type), range, intensity), 0);
  // Only a light with a bound scene enters its list; sceneIndex is handed over so the destructor
  // can find it again.
  if (light->scene != nullptr) PushIndexed(light->scene->lights, light, light->sceneIndex);
  return light;
}

void Light::Update() {
  if (!dirty) return;
  // Cleared first: any number of setter calls between frames cause one upload.
  dirty = false;
  UploadBuffer();
}

LightGpuRecord Light::BuildRecord() const {
  LightGpuRecord record;
  record.type = type;
  record.flag = flag;
  record.range = range;
  const Vector3& p = transform.GetPosition();
  const Vector3 d = transform.GetForward() * -1.0f;
  const Vector4 linear = color.ToLinearColor();
  record.position[0] = p.x;
  record.position[1] = p.y;
  record.position[2] = p.z;
  record.direction[0] = d.x;
  record.direction[1] = d.y;
  record.direction[2] = d.z;
  record.color[0] = linear.x;
  record.color[1] = linear.y;
  record.color[2] = linear.z;
  // The sRGB alpha is made linear and scales the intensity: intensity 2 with alpha 1 gives 2.
  record.intensity = intensity * static_cast<float>(SrgbToLinear(color.w));
  return record;
}

void Light::UploadBuffer() {
  const LightGpuRecord record = BuildRecord();
  Graphics::BufferData(&buffer, 0, sizeof(record), &record);
}

void Light::SetRange(float newRange) {
  const float old = range;
  // Stored before the maximum is updated, so a recompute sees the new value: with ranges 10 and 4
  // (maximum 10), setting the 10 to 3 gives a new maximum of 4.
  range = newRange;
  UpdateSceneMaxRange(newRange, old);
  dirty = true;
}

void Light::SetIntensity(float value) {
  intensity = value;
  dirty = true;
}

void Light::SetColor(float r, float g, float b, float a) {
  color = Vector4{r, g, b, a};
  dirty = true;
}

void Light::SetPosition(const Vector3& p) {
  // Read before the move so the light-map entry is found where it was.
  const Vector3 old = GetPosition();
  transform.SetPosition(p);
  dirty = true;
  UpdateLightMap(old);
}

void Light::SetPosition(float x, float y, float z) {
  const Vector3 old = GetPosition();
  transform.SetPosition(x, y, z);
  dirty = true;
  UpdateLightMap(old);
}

void Light::SetRotation(float x, float y, float z) {
  const Vector3 old = GetPosition();
  transform.SetRotation(x, y, z);
  dirty = true;
  UpdateLightMap(old);
}

void Light::SetRotation(const Quaternion& q) {
  const Vector3 old = GetPosition();
  transform.SetRotation(q);
  dirty = true;
  UpdateLightMap(old);
}

void Light::SetFlag(int value) {
  // Values above 255 wrap: 300 becomes 44.
  flag = static_cast<uint8_t>(value);
  dirty = true;
}

void Light::UpdateLightMap(const Vector3& oldPosition) {
  // Directional lights never enter the map, so they are never moved in it.
  if (scene != nullptr && scene->lightMapEnabled && type != directional)
    scene->lightMap.Move(this, oldPosition, GetPosition());
}

void Light::UpdateSceneMaxRange(float newRange, float oldRange) {
  // Directional lights are offered to every renderable, never searched for by
  // range, so they do not count; while the scene is torn down nothing will search.
  if (scene == nullptr || type == directional || scene->destroying) return;
  float& maxRange = scene->maxLightRange;
  // A larger range simply becomes the maximum; a smaller one matters only if this light held it.
  if (newRange > maxRange) {
    maxRange = newRange;
  } else if (oldRange == maxRange) {
    // This light held the maximum: recompute it from the lights in the map.
    maxRange = 0;
    for (const sptr<Light*>& light : scene->lights)
      if (light != nullptr && light->type != directional && light->range > maxRange) maxRange = light->range;
  }
}

} // namespace zel

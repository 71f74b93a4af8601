// The room's icon sprites drawn together; see IconBatch.h.
#include "viewer/IconBatch.h"

#include "Engine/assets/Texture.h"
#include "Engine/render/InstanceRenderer.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Transform.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "viewer/RoomIcons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace rain {

namespace {

// The instanced array buffers of "iconBatch", in the order of Values.
constexpr std::array<const char*, 7> arrayNames = {"iconCells",    "iconColours0",  "iconColours1", "iconColours2",
                                                   "iconColours3", "iconOffsets01", "iconOffsets23"};
using Values = std::array<zel::Vector4, arrayNames.size()>;

Values ValuesOf(const Sprite& sprite, const zel::Material& material) {
  Values v;
  // Left, bottom, right, top: the bottom-left and the top-right corner.
  v[0] = zel::Vector4(sprite.cellUVs[3].x, sprite.cellUVs[3].y, sprite.cellUVs[1].x, sprite.cellUVs[1].y);
  for (size_t k = 0; k < 4; ++k) v[1 + k] = material.GetPushConstantVec4(iconLayerColours[k]);
  for (size_t k = 0; k < 2; ++k) {
    const zel::Vector2 a = material.GetPushConstantVec2(iconLayerOffsets[2 * k]);
    const zel::Vector2 b = material.GetPushConstantVec2(iconLayerOffsets[2 * k + 1]);
    v[5 + k] = zel::Vector4(a.x, a.y, b.x, b.y);
  }
  return v;
}

zel::sptr<zel::Material*> MakeMaterial(const char* pipeline, zel::PipelineSettings& settings,
                                       const zel::sptr<zel::Texture*>& atlas) {
  zel::sptr<zel::Material*> material(new zel::Material(pipeline, zel::AddPipeline("iconBatch", pipeline, &settings)));
  material->SetTexture("mainTex", atlas, true);
  return material;
}

// The part of the plane z = const that an orthographic camera looking along
// the z axis shows, widened by a margin: a sprite whose quad lies wholly
// outside it draws no pixel, and leaving it out saves the device its
// vertices and triangles. Any other camera shows everything.
struct ViewRect {
  explicit ViewRect(const zel::Camera& camera) {
    const zel::Vector3 forward = camera.transform->GetForward();
    const zel::Vector3 right = camera.transform->GetRight();
    constexpr float aligned = 0.9999f;
    all = !camera.orthographic || std::abs(forward.z) < aligned || std::abs(right.x) < aligned;
    const zel::Vector3 at = camera.GetPosition();
    centre = zel::Vector2(at.x, at.y);
    half = zel::Vector2(std::abs(camera.orthoWidth) / 2 + margin, std::abs(camera.orthoHeight) / 2 + margin);
  }
  // Whether a quad at `at` scaled by `scale` (any rotation about z) may show.
  bool MayShow(const zel::Vector3& at, const zel::Vector3& scale) const {
    if (all) return true;
    const float radius = 0.5f * std::sqrt(scale.x * scale.x + scale.y * scale.y);
    return std::abs(at.x - centre.x) <= half.x + radius && std::abs(at.y - centre.y) <= half.y + radius;
  }
  static constexpr float margin = 1;
  bool all = true;
  zel::Vector2 centre;
  zel::Vector2 half;
};

} // namespace

void IconBatch::Init(const zel::sptr<zel::Texture*>& atlas) {
  zel::PipelineSettings settings;
  settings.alphaBlend = true;
  settings.depthTest = true;
  settings.depthWrite = false;
  // The path dots are tested against the room plane's depth. Nothing the UI
  // camera draws writes depth, so the icons' test would always pass: they
  // go without, and the UI camera's draws then need no depth clear after the
  // room camera's in the pass they share.
  dots.material = MakeMaterial("iconBatch", settings, atlas);
  settings.depthTest = false;
  icons.material = MakeMaterial("iconBatchOver", settings, atlas);
  for (Layer* layer : {&icons, &dots}) {
    layer->renderer = zel::InstanceRenderer::Create(zel::Mesh::CreateQuad(true), layer->material, false);
    layer->renderer->renderLayers = layer->renderLayer;
    for (const char* name : arrayNames) layer->renderer->AddInstancedArrayBuffer(name);
  }
}

void IconBatch::Shutdown() {
  for (Layer* layer : {&icons, &dots}) {
    if (layer->renderer.Get()) layer->renderer.Delete();
  }
  Forget();
}

void IconBatch::Forget() {
  for (Layer* layer : {&icons, &dots}) {
    layer->order.clear();
    layer->values.clear();
    layer->valuesSet.clear();
    if (layer->renderer.Get()) layer->renderer->ClearInstances();
  }
}

unsigned IconBatch::InstanceCount() const {
  unsigned count = 0;
  for (const Layer* layer : {&icons, &dots})
    if (layer->renderer.Get()) count += layer->renderer->GetInstanceCount();
  return count;
}

void IconBatch::Update(const std::vector<zel::sptr<Sprite*>>& sprites, const zel::Camera& iconCamera,
                       const zel::Camera& roomCamera, const std::optional<zel::Vector3>& coverAt) {
  UpdateLayer(icons, sprites, iconCamera, std::nullopt);
  UpdateLayer(dots, sprites, roomCamera, coverAt);
}

void IconBatch::UpdateLayer(Layer& layer, const std::vector<zel::sptr<Sprite*>>& sprites, const zel::Camera& camera,
                            const std::optional<zel::Vector3>& coverAt) {
  if (!layer.renderer.Get()) return;
  // The renderer's order of transparent draws (view depth, farthest first).
  struct Shown {
    float key = 0;
    Sprite* sprite = nullptr;
    zel::Material* material = nullptr;
  };
  std::vector<Shown> shown;
  shown.reserve(sprites.size());
  const zel::Vector3 eye = camera.GetPosition();
  const zel::Vector3 forward = camera.transform->GetForward();
  const auto viewDepth = [&](const zel::Vector3& at) {
    const zel::Vector3 d = at - eye;
    return d.x * forward.x + d.y * forward.y + d.z * forward.z;
  };
  // Sprites farther along the view than the covering plane are hidden by it.
  const float hiddenBeyond = coverAt ? viewDepth(*coverAt) : std::numeric_limits<float>::infinity();
  const ViewRect view(camera);
  for (const zel::sptr<Sprite*>& handle : sprites) {
    Sprite* sprite = handle.Get();
    if (sprite == nullptr || sprite->layer != layer.renderLayer || !sprite->object.Get() ||
        sprite->object->GetRendererCount() == 0)
      continue;
    zel::Renderer3D* renderer = sprite->object->GetRenderer(0);
    zel::Material* m = renderer->material.Get();
    if (!renderer->IRenderable::enabled || m == nullptr) continue;
    const zel::Transform& at = *sprite->object->transform;
    const float depth = viewDepth(at.GetPosition());
    if (depth >= hiddenBeyond || !view.MayShow(at.GetPosition(), at.GetScale())) continue;
    shown.push_back({-depth, sprite, m});
  }
  std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) { return a.key > b.key; });

  bool sameOrder = shown.size() == layer.order.size();
  for (size_t k = 0; sameOrder && k < shown.size(); ++k) sameOrder = shown[k].sprite == layer.order[k];
  zel::InstanceRenderer& renderer = *layer.renderer;
  if (!sameOrder) {
    renderer.ClearInstances();
    std::vector<zel::InstanceRenderer::Instance> list(shown.size());
    for (size_t k = 0; k < shown.size(); ++k) {
      const zel::Transform& at = *shown[k].sprite->object->transform;
      list[k].SetPosition(at.GetPosition());
      list[k].SetRotation(at.GetRotation());
      list[k].SetScale(at.GetScale());
    }
    if (!list.empty()) renderer.AddInstances(list);
    layer.order.clear();
    for (const Shown& s : shown) layer.order.push_back(s.sprite);
    layer.values.assign(shown.size(), Values{});
    layer.valuesSet.assign(shown.size(), false);
  }
  std::array<zel::InstanceRenderer::InstancedArrayBufferHandle, arrayNames.size()> handles;
  for (size_t a = 0; a < arrayNames.size(); ++a) handles[a] = renderer.GetInstancedArrayBuffer(arrayNames[a]);
  for (size_t k = 0; k < shown.size(); ++k) {
    const Values v = ValuesOf(*shown[k].sprite, *shown[k].material);
    if (layer.valuesSet[k] && v == layer.values[k]) continue;
    for (size_t a = 0; a < arrayNames.size(); ++a) handles[a].Set(static_cast<unsigned>(k), v[a]);
    layer.values[k] = v;
    layer.valuesSet[k] = true;
  }
}

} // namespace rain

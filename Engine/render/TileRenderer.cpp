// TileRenderer: attach, detach, instance list and the tile grid (see TileRenderer.h).
#include "Engine/render/TileRenderer.h"

#include "Engine/assets/Texture.h"
#include "Engine/core/Log.h"
#include "Engine/core/Registries.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/detail/Messages.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/vulkan/PipelineRegistry.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace msg = zel::messages::render;

namespace {

void UpdateAll() {
  auto& list = TileRenderer::Instances();
  for (size_t i = 0; i < list.size(); ++i) list[i]->Update();
}

const zel::ComponentUpdateRegistration registration(zel::ComponentUpdateSlot::TileRenderer, &UpdateAll);

} // namespace

std::vector<TileRenderer*>& TileRenderer::Instances() {
  static auto* instances = new std::vector<TileRenderer*>();
  return *instances;
}

TileRenderer::~TileRenderer() { Unregister(); }

void TileRenderer::OnAttach(zel::Transform* /*ownerTransform*/) {
  if (owner == nullptr || !owner->Is3D()) zel::FatalError(msg::tileRendererNot3D);
  renderer = owner->AddComponent<zel::Renderer3D>();
  renderer->SetMaterial(zel::sptr<zel::Material*>(new zel::Material(zel::GetPipeline("sprite"))));
  renderer->SetMesh(zel::Mesh::CreateQuad(true));
}

void TileRenderer::OnDetach() {
  if (owner == nullptr || renderer == nullptr) return;
  owner->RemoveComponent(zel::sptr<zel::Component*>(renderer));
  renderer = nullptr;
}

void TileRenderer::Register() { Instances().push_back(this); }

void TileRenderer::Unregister() {
  auto& list = Instances();
  if (auto it = std::find(list.begin(), list.end(), this); it != list.end()) list.erase(it);
}

void TileRenderer::SetTiles(int width, int height, zel::TileSet* set, int8_t width8, int fill) {
  if (width8 < Bits8 || width8 > Bits32 || width < 0 || height < 0) {
    zel::PrintError(msg::tileSetRefusedPrefix + std::to_string(width) + msg::tileSetRefusedBy +
                    std::to_string(height) + msg::tileSetRefusedCode + std::to_string(width8) +
                    msg::tileSetRefusedSuffix);
    return;
  }
  const size_t entry = size_t{1} << width8;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  tiles = std::make_unique<uint8_t[]>(count * entry);
  size = zel::Vector2Int(width, height);
  indexWidth = width8;
  const uint32_t value = static_cast<uint32_t>(fill);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* at = tiles.get() + i * entry;
    if (width8 == Bits8) {
      *at = static_cast<uint8_t>(value);
    } else if (width8 == Bits16) {
      const uint16_t v = static_cast<uint16_t>(value);
      std::memcpy(at, &v, 2);
    } else {
      std::memcpy(at, &value, 4);
    }
  }
  tileSet = set;
  if (renderer != nullptr && renderer->material != nullptr && set != nullptr)
    renderer->material->SetTexture("mainTex", set->texture, true);
}

uint32_t TileRenderer::GetTile(int x, int y) const {
  if (!tiles || x < 0 || y < 0 || x >= size.x || y >= size.y) return 0;
  const size_t entry = size_t{1} << indexWidth;
  const uint8_t* at = tiles.get() + (static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)) * entry;
  if (indexWidth == Bits8) return *at;
  if (indexWidth == Bits16) {
    uint16_t v = 0;
    std::memcpy(&v, at, 2);
    return v;
  }
  uint32_t v = 0;
  std::memcpy(&v, at, 4);
  return v;
}

// The loaded room's icons, screen links and screen coordinates, wired from
// the viewer's members to the icon builder (RoomIcons.h).
#include "Engine/render/Material.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Object.h"
#include "rwfiles/Room.h"
#include "viewer/Rain.h"

#include <algorithm>

namespace rain {

void Rain::BuildRoomIcons() {
  if (!room.Get() || !atlas.Get()) return;
  IconTarget target;
  target.atlas = atlas.Get();
  target.iconMaterial = iconMaterial;
  target.sprites = &iconSprites;
  target.icons = &icons;
  target.entrances = &shortcutEntrances;
  target.insertRecord = [this](int index, int x, int y) {
    iconTree->Insert(index, zel::Vector3(static_cast<float>(x), static_cast<float>(y), 0));
  };
  target.recordAt = [this](int x, int y) {
    std::vector<zel::nodeItem<int>> found;
    iconTree->FindAtPoint(zel::Vector3(static_cast<float>(x), static_cast<float>(y), 0), found);
    return found.empty() ? -1 : found.front().item;
  };
  rain::BuildRoomIcons(*room, target);
  ApplyIconVisibility();
}

void Rain::BuildScreenLinks() {
  std::vector<zel::Vector2Int> cameras;
  if (room.Get())
    for (const nuv::RoomCamera& camera : room->geometry.cameras) cameras.push_back(camera.position);
  screenLinks = rain::BuildScreenLinks(cameras);
}

void Rain::ApplyIconVisibility() {
  for (const zel::sptr<Sprite*>& sprite : iconSprites) {
    if (!sprite.Get() || !sprite->object.Get() || sprite->object->GetRendererCount() == 0) continue;
    zel::Renderer3D* renderer = sprite->object->GetRenderer(0);
    if (sprite->isFeatureIcon) renderer->IRenderable::enabled = showFeatureIcons;
    else if (sprite->isPathMarker) renderer->IRenderable::enabled = !showFeatureIcons;
    else if (sprite->isGeometryIcon) renderer->IRenderable::enabled = showGeometryIcons;
  }
}

zel::Vector2 Rain::TileToScreenUV(float x, float y, bool useFirstScreen) const {
  if (!room.Get() || room->geometry.cameras.empty()) return zel::Vector2(0, 0);
  const std::vector<nuv::RoomCamera>& cameras = room->geometry.cameras;
  const int s = useFirstScreen ? 0 : std::clamp(screenIndex, 0, static_cast<int>(cameras.size()) - 1);
  const zel::Vector2 cam(static_cast<float>(cameras[static_cast<size_t>(s)].position.x),
                         static_cast<float>(cameras[static_cast<size_t>(s)].position.y));
  const float h = static_cast<float>(room->geometry.height);
  return zel::Vector2((x + 0.5f - cam.x / 20) / 70, (h - 1 - (h - 40 + (y - 0.5f) - cam.y / 20)) / 40);
}

} // namespace rain

// Room icons, shortcut paths and screen links; see RoomIcons.h.
#include "viewer/RoomIcons.h"

#include "Engine/render/Renderer3D.h"

#include <algorithm>
#include <cstdlib>

namespace rain {

namespace {

using nuv::TileFlags;

// A step of a walk: the neighbour's offset, the link slots on both sides,
// and the codes it gives `arrival` and `first`.
struct Step {
  // Offsets are in tiles with y growing by row, so dy 1 goes to row y+1. `slot` is the link slot
  // filled on the record left and `backSlot` the one filled on the record reached. For the same
  // move, `first` and `arrival` use swapped codes: moving to row y+1 gives first 1 and arrival 2.
  int dx, dy;
  int slot, backSlot;
  int arrival, first;
};
constexpr Step stepRowDown{0, 1, linkRowDown, linkRowUp, 2, 1};
constexpr Step stepRowUp{0, -1, linkRowUp, linkRowDown, 1, 2};
constexpr Step stepLeft{-1, 0, linkLeft, linkRight, 4, 3};
constexpr Step stepRight{1, 0, linkRight, linkLeft, 3, 4};

// The directions a walk tries after arriving by `arrival`: straight on
// first, never straight back.
std::vector<Step> StepsAfter(int arrival) {
  // Each code names the step that made it as an arrival, so that step comes first. Arrival 2 came
  // from stepRowDown, so stepRowDown is tried first, then the two sideways steps, and stepRowUp is
  // left out. Code 0, before the first step, tries all four directions in a fixed order.
  switch (arrival) {
  case 1: return {stepRowUp, stepLeft, stepRight};
  case 2: return {stepRowDown, stepLeft, stepRight};
  case 3: return {stepRight, stepRowDown, stepRowUp};
  case 4: return {stepLeft, stepRowDown, stepRowUp};
  default: return {stepRowDown, stepRowUp, stepLeft, stepRight};
  }
}

// Half a tile in the direction a step code names (first or arrival).
zel::Vector3 HalfTile(int code) {
  // Each offset points away from the path along the named move. For `first` 1, the move is to row
  // y+1, which is world down, so the marker goes half a tile up. For `arrival` 1, the move is to
  // row y-1, so the marker goes half a tile further up. Either way the marker sits on the tile's
  // far edge.
  switch (code) {
  case 1: return {0, 0.5f, 0};
  case 2: return {0, -0.5f, 0};
  case 3: return {0.5f, 0, 0};
  case 4: return {-0.5f, 0, 0};
  default: return {0, 0, 0};
  }
}

// Codes 2 and 0 give no turn, so those sprites keep their unrotated pose.
std::optional<float> TurnOf(int code) {
  switch (code) {
  case 1: return 180.0f;
  case 3: return 90.0f;
  case 4: return -90.0f;
  default: return std::nullopt;
  }
}

// Tiles outside the room read as 0, so they have no flags set.
int FlagsAt(const nuv::Room& room, int x, int y) {
  const nuv::Tile* tile = GetTile(room, x, y);
  return tile != nullptr ? tile->GetFlags() : 0;
}

} // namespace

void RoomIcon::UpdateColour(const zel::Vector4& pathColour) {
  // Only path records with a sprite, object and material get a colour. Exits have no sprite and
  // return here.
  if (sprite == nullptr || sprite->isFeatureIcon || kind != iconPath || sprite->object == nullptr) return;
  zel::Renderer3D* renderer = sprite->object->GetRenderer(0);
  if (renderer == nullptr) return;
  zel::sptr<zel::Material*> material = renderer->GetMaterial();
  if (material == nullptr) return;
  // The blend mixes `colour` with `pathColour`, weighted by `highlight`. Highlight 1 gives
  // `colour`, 0 gives `pathColour`, and 0.25 gives a quarter `colour` and three quarters
  // `pathColour`.
  const float h = highlight;
  material->SetPushConstantColor("color1", zel::Vector4(colour.x * h + pathColour.x * (1 - h),
                                                        colour.y * h + pathColour.y * (1 - h),
                                                        colour.z * h + pathColour.z * (1 - h),
                                                        colour.w * h + pathColour.w * (1 - h)));
}

void RoomIcon::Flash(const zel::Vector4& pathColour) {
  highlight = 1;
  UpdateColour(pathColour);
}

void RoomIcon::StartTimer(float seconds) {
  // A slot holding 0 counts as free, because TickTimers resets every finished timer to exactly 0.
  for (float& timer : timers)
    if (timer == 0) {
      timer = seconds;
      return;
    }
  // When all eight slots are running, the last timer is restarted and its old countdown is lost.
  timers.back() = seconds;
}

bool RoomIcon::TickTimers(float dt) {
  bool ranOut = false;
  for (float& timer : timers) {
    // Slots at or below 0 are idle and are skipped.
    if (timer <= 0) continue;
    timer -= dt;
    if (timer <= 0) {
      // A timer that crosses 0 is clamped back to 0 so StartTimer can reuse the slot. Several
      // timers running out in one tick still return a single true.
      timer = 0;
      ranOut = true;
    }
  }
  return ranOut;
}

void RoomIcon::Tick(float dt, const zel::Vector4& pathColour) {
  if (TickTimers(dt)) Flash(pathColour);
  if (highlight <= 0) return;
  // The highlight drops by 2 each second: from 1 with dt 0.1 it falls to 0.8, and it reaches 0
  // after half a second. The frame that reaches 0 still calls UpdateColour, which leaves plain
  // `pathColour`; after that, the check at the top returns early.
  highlight = std::max(highlight - 2 * dt, 0.0f);
  UpdateColour(pathColour);
}

std::vector<ScreenLinks> BuildScreenLinks(const std::vector<zel::Vector2Int>& cameras) {
  std::vector<ScreenLinks> links(cameras.size());
  for (size_t i = 0; i < cameras.size(); ++i)
    for (size_t j = 0; j < cameras.size(); ++j) {
      if (i == j) continue;
      const int dx = cameras[j].x - cameras[i].x;
      const int dy = cameras[j].y - cameras[i].y;
      // For camera i at (0, 0): a camera j at (1400, 100) becomes xPlus. One at (200, 800) becomes
      // yPlus. One at (650, 500) also becomes yPlus, because dy is too large for a horizontal link
      // but dx is below 700. One at (1000, 500) fits neither rule and is skipped.
      if (std::abs(dx) > 1700 || std::abs(dy) > 1100) continue;
      if (std::abs(dx) >= 600 && std::abs(dy) < 400) {
        (dx > 0 ? links[i].xPlus : links[i].xMinus) = int(j);
      } else if (std::abs(dx) < 700) {
        (dy > 0 ? links[i].yPlus : links[i].yMinus) = int(j);
      }
    }
  return links;
}

const nuv::Tile* GetTile(const nuv::Room& room, int x, int y) {
  const nuv::RoomGeometry& g = room.geometry;
  // Negative coordinates, coordinates past the room's size and a missing tile array all give null.
  if (x < 0 || y < 0 || x >= g.width || y >= g.height || g.tiles == nullptr) return nullptr;
  const int index = room.TileIndex(x, y);
  // An index from TileIndex is also checked against tileCount before the array is read.
  return index < g.tileCount ? &g.tiles[size_t(index)] : nullptr;
}

std::optional<FeatureIcon> FeatureIconOf(int flags) {
  // The order of these checks decides ties. A tile with both Feature4 and Feature3 gets only the
  // exit icon.
  if (flags & TileFlags::Feature4) return FeatureIcon{iconExit, {0, 0}};
  if (flags & TileFlags::Geometry4) return FeatureIcon{iconEntrance, {1, 0}};
  if (flags & TileFlags::Feature5) return FeatureIcon{iconFeature5, {2, 0}};
  if (flags & TileFlags::Feature9) return FeatureIcon{iconFeature9, {4, 0}};
  if (flags & TileFlags::Feature3) return FeatureIcon{iconPath, {3, 0}};
  return std::nullopt;
}

std::vector<int> GeometryKindsOf(int flags) {
  std::vector<int> kinds;
  // The else chain keeps at most one of kinds 0 to 2, with solid taking precedence. A beam is
  // added on top of any of them.
  if (flags & TileFlags::Solid) kinds.push_back(0);
  else if (flags & TileFlags::Geometry3) kinds.push_back(1);
  else if (flags & TileFlags::Geometry2) kinds.push_back(2);
  if (flags & (TileFlags::BeamHorizontal | TileFlags::BeamVertical)) kinds.push_back(3);
  return kinds;
}

std::optional<GeometryIcon> GeometryIconOf(const nuv::Room& room, int x, int y, int kind) {
  GeometryIcon icon;
  // A neighbour that exists and has none of `blocking`.
  auto open = [&](int nx, int ny, int blocking) {
    const nuv::Tile* tile = GetTile(room, nx, ny);
    return tile != nullptr && (tile->GetFlags() & blocking) == 0;
  };
  // Unlike `open`, a tile outside the room counts as not solid, because FlagsAt gives 0 there.
  auto solid = [&](int nx, int ny) { return (FlagsAt(room, nx, ny) & TileFlags::Solid) != 0; };
  switch (kind) {
  case 0: {
    icon.baseCell = {0, 1};
    const int blocking = TileFlags::Solid | TileFlags::Geometry2;
    // Each open side turns on one layer, at the cell offset for that edge: left 3, right 1, row
    // y-1 0, row y+1 2.
    if (open(x - 1, y, blocking)) icon.cellOffsets[0] = 3;
    if (open(x + 1, y, blocking)) icon.cellOffsets[1] = 1;
    if (open(x, y - 1, blocking)) icon.cellOffsets[2] = 0;
    if (open(x, y + 1, blocking)) icon.cellOffsets[3] = 2;
    // A solid tile closed on all four sides shows no icon.
    for (int offset : icon.cellOffsets)
      if (offset >= 0) return icon;
    return std::nullopt;
  }
  case 1: {
    icon.baseCell = {0, 2};
    const int blocking = TileFlags::Solid | TileFlags::Geometry3;
    // Layer 0 always shows the base cell. The side layers are added only where the neighbour is
    // neither solid nor a platform.
    icon.cellOffsets[0] = 0;
    if (open(x - 1, y, blocking)) icon.cellOffsets[1] = 1;
    if (open(x + 1, y, blocking)) icon.cellOffsets[2] = 2;
    return icon;
  }
  case 2:
    icon.baseCell = {4, 1};
    // Offset 0 is chosen when the tile has solid tiles both at row y-1 and at x-1, or both at row
    // y+1 and at x+1. Every other slope uses offset 1.
    if ((solid(x, y - 1) && solid(x - 1, y)) || (solid(x, y + 1) && solid(x + 1, y))) icon.cellOffsets[0] = 0;
    else icon.cellOffsets[1] = 1;
    return icon;
  case 3: {
    icon.baseCell = {6, 1};
    const int flags = FlagsAt(room, x, y);
    // A tile with both beam flags gets both layers.
    if (flags & TileFlags::BeamHorizontal) icon.cellOffsets[0] = 1;
    if (flags & TileFlags::BeamVertical) icon.cellOffsets[1] = 0;
    return icon;
  }
  default: return std::nullopt;
  }
}

std::vector<PathWalk> WalkShortcutPaths(std::vector<RoomIcon>& icons, std::vector<RoomIcon*>& entrances,
                                        const std::function<int(int x, int y)>& recordAt) {
  // The stored pointers point into `icons`, so they hold only while that vector is not resized.
  entrances.clear();
  for (RoomIcon& icon : icons)
    if (icon.kind == iconEntrance) entrances.push_back(&icon);

  std::vector<PathWalk> walks;
  // `inWalk` is cleared for each walk, but `visited` carries over between walks. So an entrance
  // reached as the end of an earlier walk does not start a walk of its own.
  std::vector<bool> inWalk(icons.size(), false);
  for (RoomIcon* entrance : entrances) {
    if (entrance->visited) continue;
    PathWalk walk{entrance->index, entrance->index, 0, 0};
    std::fill(inWalk.begin(), inWalk.end(), false);
    int current = entrance->index;
    // The loop runs at most icons.size() + 1 times, which bounds the walk even if the ring check
    // never stops it.
    for (size_t steps = 0; steps <= icons.size(); ++steps) {
      icons[size_t(current)].visited = true;
      inWalk[size_t(current)] = true;
      int next = -1;
      Step taken{};
      // The first direction that finds an in-range record wins, so going straight on beats
      // turning.
      for (const Step& step : StepsAfter(walk.arrival)) {
        const int found = recordAt(icons[size_t(current)].x + step.dx, icons[size_t(current)].y + step.dy);
        if (found >= 0 && size_t(found) < icons.size()) {
          next = found;
          taken = step;
          break;
        }
      }
      // The end of the path, or a ring closing on itself.
      if (next < 0 || inWalk[size_t(next)]) break;
      // The link is recorded in both directions: the slot toward `next` on the current record, and
      // the opposite slot on `next`.
      icons[size_t(current)].links[size_t(taken.slot)] = next;
      icons[size_t(next)].links[size_t(taken.backSlot)] = current;
      walk.arrival = taken.arrival;
      // `first` is set only on the walk's first step. `arrival` is updated on every step.
      if (walk.first == 0) walk.first = taken.first;
      current = next;
    }
    // A walk that takes no step ends where it started, with `first` and `arrival` both 0.
    walk.end = current;
    walks.push_back(walk);
  }
  return walks;
}

PathPlan PlanPathMarkers(const std::vector<RoomIcon>& icons, const PathWalk& walk) {
  PathPlan plan;
  const RoomIcon& start = icons[size_t(walk.start)];
  const RoomIcon& end = icons[size_t(walk.end)];
  auto at = [](const RoomIcon& icon, int code) {
    const zel::Vector3 half = HalfTile(code);
    // Tile y is negated to get world y, the same way Place is called for the icons.
    return zel::Vector3(float(icon.x) + half.x, -float(icon.y) + half.y, half.z);
  };
  // A path that ends at an exit gets one marker, from cell (0, 0), at the start's far edge.
  if (end.kind == iconExit) plan.markers.push_back({{0, 0}, at(start, walk.first), walk.start});
  // A path joining two different entrances gets a marker from cell (1, 0) at each end.
  if (walk.end != walk.start && start.kind == iconEntrance && end.kind == iconEntrance) {
    plan.markers.push_back({{1, 0}, at(start, walk.first), walk.start});
    plan.markers.push_back({{1, 0}, at(end, walk.arrival), walk.end});
  }
  // For example, a walk whose first step goes to x-1 has `first` 3. Its start marker sits at x +
  // 0.5, and the start's sprite turns 90 degrees.
  if (const auto turn = TurnOf(walk.first)) plan.turns.push_back({walk.start, *turn});
  if (const auto turn = TurnOf(walk.arrival)) plan.turns.push_back({walk.end, *turn});
  return plan;
}

std::vector<int> PulseOrder(const std::vector<RoomIcon>& icons, int start) {
  std::vector<int> order;
  // A start outside the records gives an empty order.
  if (start < 0 || size_t(start) >= icons.size()) return order;
  std::vector<bool> reached(icons.size(), false);
  int current = start;
  int enteredBy = -1;
  // The order holds at most icons.size() + 1 entries.
  while (order.size() <= icons.size()) {
    order.push_back(current);
    reached[size_t(current)] = true;
    std::vector<int> slots;
    // `enteredBy` is the slot followed to reach the current record, so following the same slot
    // again keeps going straight. This follows the links that WalkShortcutPaths stored, in the
    // same order as StepsAfter.
    switch (enteredBy) {
    case linkRowUp: slots = {linkRowUp, linkLeft, linkRight}; break;
    case linkRowDown: slots = {linkRowDown, linkLeft, linkRight}; break;
    case linkRight: slots = {linkRight, linkRowDown, linkRowUp}; break;
    case linkLeft: slots = {linkLeft, linkRowDown, linkRowUp}; break;
    default: slots = {linkRowDown, linkRowUp, linkLeft, linkRight}; break;
    }
    int next = -1;
    for (int slot : slots) {
      const int link = icons[size_t(current)].links[size_t(slot)];
      if (link >= 0 && size_t(link) < icons.size()) {
        next = link;
        enteredBy = slot;
        break;
      }
    }
    // The pulse stops at a record with no onward link, or at one this pulse has already reached.
    if (next < 0 || reached[size_t(next)]) break;
    current = next;
  }
  return order;
}

// ---- sprites ----

namespace {

// A new material over the atlas on the shared icon material's pipeline ("icon").
zel::sptr<zel::Material*> NewIconMaterial(const IconTarget& target) {
  // Each call makes its own material, so values set on it change only the sprite that uses it.
  zel::sptr<zel::Material*> material(new zel::Material(target.iconMaterial->GetPipeline()));
  material->SetTexture("mainTex", target.atlas->texture, true);
  return material;
}

Sprite* NewSprite(const IconTarget& target, zel::Vector2Int cell, zel::sptr<zel::Material*> material, bool iconLayer) {
  return new Sprite(0, 0, std::move(material), target.atlas->GetCellUVs(cell.x, cell.y), iconLayer);
}

void Place(Sprite* sprite, float x, float y, std::optional<float> z = std::nullopt) {
  // Scale is reset to 1. The z position changes only when a value is given.
  sprite->object->SetScale(1, 1);
  sprite->object->SetPosition(x, y);
  if (z) sprite->object->SetPositionZ(*z);
}

void Link(Sprite* a, Sprite* b) {
  // The link is set on both sprites, and any earlier link on either one is overwritten.
  a->linked = b;
  b->linked = a;
}

void AddGeometryIcon(const nuv::Room& room, IconTarget& target, int x, int y, int kind) {
  const std::optional<GeometryIcon> icon = GeometryIconOf(room, x, y, kind);
  if (!icon) return;
  zel::sptr<zel::Material*> material = NewIconMaterial(target);
  // `cellU` is one cell's share of the atlas width. With cellWidth 16 and width 128 it is 0.125,
  // so offset 3 shifts U by 0.375. An atlas of width 0 gives 0 instead of a division by zero.
  const float cellU = target.atlas->width > 0 ? float(target.atlas->cellWidth) / float(target.atlas->width) : 0.0f;
  for (size_t k = 0; k < 4; ++k) {
    if (icon->cellOffsets[k] < 0) continue;
    // Only the layers the icon uses get a colour and an offset.
    material->SetPushConstantColor(iconLayerColours[k], geometryIconColour);
    material->SetPushConstant(iconLayerOffsets[k], zel::Vector2(float(icon->cellOffsets[k]) * cellU, 0));
  }
  Sprite* sprite = NewSprite(target, icon->baseCell, target.iconMaterial, true);
  sprite->isGeometryIcon = true;
  AddIconSprite(target, sprite);
  Place(sprite, float(x), -float(y));
  sprite->object->GetRenderer(0)->SetMaterial(material);
}

void AddFeatureIcon(IconTarget& target, int x, int y, const FeatureIcon& feature) {
  Sprite* sprite = NewSprite(target, feature.cell, target.iconMaterial, true);
  AddIconSprite(target, sprite);
  sprite->isFeatureIcon = true;
  if (feature.kind != iconPath) {
    Place(sprite, float(x), -float(y));
    if (feature.kind == iconFeature9) sprite->object->SetRotation(0, 0, 90);
    const int index = int(target.icons->size());
    // The record index is the list size before the append, so it equals the record's position. An
    // exit record holds no sprite.
    target.icons->emplace_back(feature.kind == iconExit ? nullptr : sprite, feature.kind, x, y, index);
    // The record is inserted into the tree so that recordAt can find it when the paths are walked.
    target.insertRecord(index, x, y);
    return;
  }
  // A shortcut tile: its icon over the room, and the path dot under it that
  // stands for the record (drawn by the room camera).
  Place(sprite, float(x), -float(y), 7.0f);
  zel::sptr<zel::Material*> material = NewIconMaterial(target);
  material->SetPushConstantColor("color", zel::Vector4(0, 0, 0, 1));
  material->SetPushConstantColor("color1", zel::Vector4(0, 0, 0, 1));
  material->SetPushConstant("offset1", zel::Vector2(0, 0));
  // The path dot is made off the icon layer, with its own material. Its "color1" starts black
  // here, and that is the value UpdateColour later blends.
  Sprite* path = NewSprite(target, {0, 3}, material, false);
  Link(sprite, path);
  AddIconSprite(target, path);
  Place(path, float(x), -float(y), -11.0f);
  const int index = int(target.icons->size());
  path->recordIndex = index;
  // The record holds the path dot, not the feature icon.
  target.icons->emplace_back(path, iconPath, x, y, index);
  target.insertRecord(index, x, y);
}

// Gives a record its marker: the record's sprite when it has none, else linked with it.
void Attach(IconTarget& target, const PathMarker& marker) {
  zel::sptr<zel::Material*> material = NewIconMaterial(target);
  material->SetPushConstantColor("color", zel::Vector4(1, 1, 1, 1));
  Sprite* sprite = NewSprite(target, marker.cell, material, true);
  sprite->isPathMarker = true;
  AddIconSprite(target, sprite);
  Place(sprite, marker.position.x, marker.position.y);
  sprite->object->SetPositionZ(marker.position.z);
  RoomIcon& record = (*target.icons)[size_t(marker.record)];
  // An exit has no sprite, so its marker becomes the record's sprite. Later turns and colour
  // updates then act on that marker.
  if (record.sprite == nullptr) record.sprite = sprite;
  else Link(record.sprite, sprite);
}

void BuildShortcutPaths(IconTarget& target) {
  // The walk needs every record already inserted, because recordAt reads them back from the icon
  // tree.
  const std::vector<PathWalk> walks = WalkShortcutPaths(*target.icons, *target.entrances, target.recordAt);
  for (const PathWalk& walk : walks) {
    const PathPlan plan = PlanPathMarkers(*target.icons, walk);
    for (const PathMarker& marker : plan.markers) Attach(target, marker);
    for (const PathTurn& turn : plan.turns) {
      // A turn rotates the record's sprite and its linked sprite, if any. Records without a sprite
      // are skipped.
      Sprite* sprite = (*target.icons)[size_t(turn.record)].sprite;
      if (sprite == nullptr) continue;
      sprite->object->SetRotation(0, 0, turn.degrees);
      if (sprite->linked != nullptr) sprite->linked->object->SetRotation(0, 0, turn.degrees);
    }
  }
}

} // namespace

void AddIconSprite(IconTarget& target, Sprite* sprite) {
  // `listIndex` is set before the push, so it is the sprite's position in the list. The list takes
  // ownership through the handle.
  sprite->listIndex = int(target.sprites->size());
  target.sprites->push_back(zel::sptr<Sprite*>(sprite));
}

void BuildRoomIcons(const nuv::Room& room, IconTarget& target) {
  if (!room.geometry.loaded) return;
  // Tiles are visited column by column, so records are numbered in that order.
  for (int x = 0; x < room.geometry.width; ++x)
    for (int y = 0; y < room.geometry.height; ++y) {
      const int flags = FlagsAt(room, x, y);
      for (int kind : GeometryKindsOf(flags)) AddGeometryIcon(room, target, x, y, kind);
      if (const std::optional<FeatureIcon> feature = FeatureIconOf(flags)) AddFeatureIcon(target, x, y, *feature);
    }
  // Paths are built only after all tiles are done, so every record exists before any walk starts.
  BuildShortcutPaths(target);
}

} // namespace rain

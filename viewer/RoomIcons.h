// Room icons, shortcut paths and screen links. From a loaded room's tile grid
// the viewer draws small atlas sprites over the room plane: an outline of the
// solid geometry, marks for slopes, platforms and beams, one icon per special
// tile, and markers at both ends of every shortcut path, which it finds by
// walking from tile to tile. From the room's cameras it builds the table of
// neighbouring screens.
//
// The classification and the walks are plain functions over the room and the
// icon records (tested without a device); BuildRoomIcons turns them into
// sprites for an IconTarget, the viewer's lists and icon tree.
//
// Atlas cells (column, row), row 0 at the top of "icons.png", 16 x 16 pixels:
// feature icons (0, 0) exit, (1, 0) shortcut entrance, (2, 0) and (4, 0) two
// other features, (3, 0) shortcut tile, (0, 3) a shortcut tile's path dot;
// geometry: solid edges from (0, 1) (top, right, bottom, left), slopes from
// (4, 1), beams from (6, 1), platforms from (0, 2).
//
// Rings: a closed ring of shortcut tiles has no end. A walk (of a path or of a
// pulse along it) stops at a record it already reached in the same walk, and
// never takes more steps than there are records.
//
// Known limits: main thread only for the sprite-making parts.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/render/Material.h"
#include "rwfiles/Room.h"
#include "viewer/Sprite.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace rain {

// Kinds of special tiles (RoomIcon::kind).
enum IconKind : uint8_t { iconPath = 0, iconExit = 1, iconFeature5 = 2, iconEntrance = 3, iconFeature9 = 4 };

// Slots of RoomIcon::links: toward row y+1, row y-1, column x-1, column x+1.
enum LinkSlot : int { linkRowDown = 0, linkRowUp = 1, linkLeft = 2, linkRight = 3 };

// Material value names of the icon shader's four layers.
inline constexpr std::array<const char*, 4> iconLayerColours = {"color", "color1", "color2", "color3"};
inline constexpr std::array<const char*, 4> iconLayerOffsets = {"offset0", "offset1", "offset2", "offset3"};
// Colour of every geometry icon layer (sRGB).
inline const zel::Vector4 geometryIconColour{0.2f, 0.8f, 0.2f, 1};

// One special tile.
struct RoomIcon {
  RoomIcon(Sprite* iconSprite, uint8_t iconKind, int tileX, int tileY, int recordIndex)
      : kind(iconKind), sprite(iconSprite), x(tileX), y(tileY), index(recordIndex) {}

  // A path sprite (kind 0, not a feature icon) takes colour x highlight plus
  // pathColour x (1 - highlight) as "color1"; anything else is left alone.
  void UpdateColour(const zel::Vector4& pathColour);
  // Full highlight, then UpdateColour.
  void Flash(const zel::Vector4& pathColour);
  // The first free timer (0) takes the seconds; with none free the last one.
  void StartTimer(float seconds);
  // Counts every running timer down by dt; true when one ran out.
  bool TickTimers(float dt);
  // One frame: a timer that ran out flashes the record; a highlight fades out over half a second.
  void Tick(float dt, const zel::Vector4& pathColour);

  uint8_t kind = iconPath;
  bool visited = false;
  Sprite* sprite = nullptr; // not owning; null for exits
  int x = 0;
  int y = 0;
  int index = 0;
  std::array<int, 4> links{-1, -1, -1, -1};
  zel::Vector4 colour{1, 1, 1, 1};
  float highlight = 0;
  std::array<float, 8> timers{};
  bool flag = false;
};

// The neighbouring screens of one camera, -1 where there is none.
struct ScreenLinks {
  int flag = 0;
  int xMinus = -1;
  int xPlus = -1;
  int yMinus = -1;
  int yPlus = -1;
};

// Neighbours by camera position (pixels, y downward): within 1700 x 1100; a
// horizontal neighbour lies 600 to 1700 away in x and less than 400 in y,
// otherwise a vertical one less than 700 away in x. A later camera overwrites
// an earlier one in the same slot.
std::vector<ScreenLinks> BuildScreenLinks(const std::vector<zel::Vector2Int>& cameras);

// The tile at (x, y), or null outside the room (or its tile array).
const nuv::Tile* GetTile(const nuv::Room& room, int x, int y);

// The feature icon of a tile: the first of Feature4, Geometry4, Feature5,
// Feature9, Feature3 that is set decides its kind and cell.
struct FeatureIcon {
  uint8_t kind = iconPath;
  zel::Vector2Int cell;
};
std::optional<FeatureIcon> FeatureIconOf(int tileFlags);

// Geometry kinds: 0 solid, 1 platform (Geometry3), 2 slope (Geometry2), 3 beams.
// The kinds a tile draws: at most one of 0 to 2, and 3 for a beam.
std::vector<int> GeometryKindsOf(int tileFlags);

// One geometry icon: its base cell and, per layer slot set, the cell offset
// (cells to the right of the base cell).
struct GeometryIcon {
  zel::Vector2Int baseCell;
  std::array<int, 4> cellOffsets{-1, -1, -1, -1}; // -1: the layer stays unset
};
// Nothing for a solid tile without an open side, or an unknown kind.
std::optional<GeometryIcon> GeometryIconOf(const nuv::Room& room, int x, int y, int kind);

// One walk of BuildShortcutPaths: its first and last record and the steps
// that left the start and reached the end (1 row y+1, 2 row y-1, 3 column
// x-1, 4 column x+1 for `first`; 2, 1, 4, 3 for the same moves in `arrival`;
// 0 for none).
struct PathWalk {
  int start = 0;
  int end = 0;
  int first = 0;
  int arrival = 0;
};

// Collects the entrance records (kind 3) into `entrances` and walks from each
// unvisited one, linking the records it passes both ways. recordAt
// gives the record index at a tile, or -1.
std::vector<PathWalk> WalkShortcutPaths(std::vector<RoomIcon>& icons, std::vector<RoomIcon*>& entrances,
                                        const std::function<int(int x, int y)>& recordAt);

// The markers of one walk and the turns of its ends' sprites.
struct PathMarker {
  zel::Vector2Int cell;
  zel::Vector3 position;
  int record = 0; // the record the marker is attached to
};
struct PathTurn {
  int record = 0;
  float degrees = 0; // about z, for the record's sprite and the sprite linked to it
};
struct PathPlan {
  std::vector<PathMarker> markers;
  std::vector<PathTurn> turns;
};
PathPlan PlanPathMarkers(const std::vector<RoomIcon>& icons, const PathWalk& walk);

// The records a highlight pulse reaches from `start`, in order: straight on
// first, never straight back.
std::vector<int> PulseOrder(const std::vector<RoomIcon>& icons, int start);

// Where BuildRoomIcons puts what it makes: the viewer's atlas, shared icon
// material (the icons' own materials share its pipeline), sprite list,
// records, entrances and icon tree.
struct IconTarget {
  const TexAtlas* atlas = nullptr;
  zel::sptr<zel::Material*> iconMaterial;
  std::vector<zel::sptr<Sprite*>>* sprites = nullptr;
  std::vector<RoomIcon>* icons = nullptr;
  std::vector<RoomIcon*>* entrances = nullptr;
  std::function<void(int index, int x, int y)> insertRecord; // into the icon tree
  std::function<int(int x, int y)> recordAt;                 // from the icon tree, -1 for none
};

// Stores the sprite's list index and appends an owning handle.
void AddIconSprite(IconTarget& target, Sprite* sprite);
// Builds every icon, record, path marker and link of a loaded room (nothing
// for a room whose geometry is not loaded).
void BuildRoomIcons(const nuv::Room& room, IconTarget& target);

} // namespace rain

// The tile sample's tile types: what a tile id means for movement (solid),
// drawing (a raised wall block or a floor) and sight (transparency).
// RegisterTileTypes fills the table once at start-up; GetTileType indexes it
// without a range check, so callers keep ids to the registered ones.
#pragma once

#include <cstdint>
#include <vector>

namespace jex {

struct TileType {
  uint16_t id = 0;
  bool solid = true;
  bool wall = true;
  float transparency = 0;

  TileType() = default;
  explicit TileType(uint16_t typeId) : id(typeId) {}
  TileType(uint16_t typeId, bool isSolid, bool isWall, float seeThrough)
      : id(typeId), solid(isSolid), wall(isWall), transparency(seeThrough) {}

  bool IsWall() const { return wall; }
};
static_assert(sizeof(TileType) == 8, "a tile type is 8 bytes");

// Ids of the registered types.
inline constexpr uint16_t tileFloor = 0;
inline constexpr uint16_t tileWall = 1;
inline constexpr uint16_t tileOutside = 2; // what GetTileAt answers where no chunk is loaded

extern std::vector<TileType> tileTypes;

// Appends floor (0), wall (1) and outside (2).
void RegisterTileTypes();
inline const TileType* GetTileType(uint16_t id) { return &tileTypes[id]; }

} // namespace jex

// What the player sees: the view grid around its tile and the chunks' light
// grids raised from it.
//
// The grid holds (2r + 1)^2 values from 0 (unseen) to 1; entry row * w + col
// belongs to world tile (tile.x - r + row, tile.y - r + col). Each value is
// what one horizontal ray from the player's tile to the target's centre keeps
// after every box in front of the target took away (1 - transparency) of its
// tile type, less 0.1 per tile of distance; each value also lends half of
// itself to its four neighbours and a quarter to its diagonal ones.
//
// Known limits: main thread only; (2r + 1)^2 rays against every box of every
// chunk in range each frame.
#pragma once

#include "Engine/core/Vector.h"

#include <vector>

namespace jex {

struct HitTile {
  zel::Vector2Int tile;
  float distance = 0;
};
static_assert(sizeof(HitTile) == 12, "a hit tile is 12 bytes");

// Rebuilds grid around tile and raises the light grids of the chunks that
// hold the seen tiles (never lowers them: the caller clears them first).
void UpdateViewGrid(const zel::Vector2Int& tile, int r, std::vector<float>& grid);

// The grid's value for world tile t, or -1 when t lies outside the grid.
float ViewGridValue(const std::vector<float>& grid, const zel::Vector2Int& centre, int r, const zel::Vector2Int& t);
// True when t lies inside the grid and its value is above 0.
inline bool TileSeen(const std::vector<float>& grid, const zel::Vector2Int& centre, int r, const zel::Vector2Int& t) {
  return ViewGridValue(grid, centre, r, t) > 0;
}

} // namespace jex

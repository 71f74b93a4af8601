// The player's view grid and the chunks' light grids (see PlayerView.h).
#include "samples/tiles/PlayerView.h"

#include "Engine/scene/Raycast.h"
#include "samples/tiles/Chunk.h"
#include "samples/tiles/TileTypes.h"

#include <algorithm>
#include <cmath>

namespace jex {

namespace {

// Keeps the larger value, so overlapping shares never lower an entry and the order of raises does
// not matter.
void Raise(float& entry, float value) { entry = std::max(entry, value); }

// Lends share to the entry at (row, col) when it lies in the w x w grid.
void Lend(std::vector<float>& grid, int w, int row, int col, float share) {
  // Shares that fall outside the grid are dropped, so edge entries receive lends from fewer
  // neighbours.
  if (row < 0 || col < 0 || row >= w || col >= w) return;
  Raise(grid[size_t(row * w + col)], share);
}

// Raises the four light-grid entries at the corners of tile (l, m), with lightGridSide as the row
// stride. Tiles in no loaded chunk are skipped.
void RaiseCorners(int l, int m, float v) {
  Chunk* c = FindChunkAtTile(l, m);
  if (c == nullptr) return;
  const zel::Vector2Int local = WorldToLocal(l, m);
  const int base = local.y * lightGridSide + local.x;
  Raise(c->lightData[size_t(base)], v);
  Raise(c->lightData[size_t(base + 1)], v);
  Raise(c->lightData[size_t(base + lightGridSide)], v);
  Raise(c->lightData[size_t(base + lightGridSide + 1)], v);
}

} // namespace

void UpdateViewGrid(const zel::Vector2Int& tile, int r, std::vector<float>& grid) {
  std::vector<Chunk*> inRange;
  // An arithmetic shift floor-divides by 64. Tile x 3 with r 10 spans -7 .. 13, which is chunks -1
  // .. 0.
  for (int cx = (tile.x - r) >> 6; cx <= (tile.x + r) >> 6; ++cx)
    for (int cy = (tile.y - r) >> 6; cy <= (tile.y + r) >> 6; ++cy)
      if (Chunk* c = FindChunk(cx, cy)) inRange.push_back(c);

  const int w = 2 * r + 1;
  grid.assign(size_t(w) * size_t(w), 0.0f);
  const zel::Vector3 origin(float(tile.x), 0.5f, float(tile.y));
  std::vector<HitTile> hitTiles;
  std::vector<zel::RaycastHit> hits;
  for (int row = 0; row < w; ++row)
    for (int col = 0; col < w; ++col) {
      // Row walks x and col walks y, matching ViewGridValue's index.
      const int l = tile.x - r + row, m = tile.y - r + col;
      const zel::Vector3 d(float(l - tile.x), 0, float(m - tile.y));
      const float dist = float(d.Length());
      hitTiles.clear();
      // The own tile casts nothing: a zero direction has no reliable answer.
      if (dist > 0) {
        const zel::Vector3 dir = d.Normalized();
        for (Chunk* c : inRange) {
          hits.clear();
          zel::Raycast(origin, dir, c->colliderRefs, hits, true);
          for (const zel::RaycastHit& h : hits) {
            const zel::AABB& box = c->colliders[size_t(h.index)];
            const zel::Vector3 centre = box.min + (box.max - box.min) * 0.5f;
            hitTiles.push_back({zel::Vector2Int(int(centre.x), int(centre.z)), h.distance});
          }
        }
      }
      float v = 1;
      // Only boxes up to the target's distance count. One box with transparency 0.25, three tiles
      // away, leaves 0.25, and the distance charge of 0.3 then brings the value to 0.
      for (const HitTile& h : hitTiles)
        if (h.distance <= dist) v -= 1 - GetTileAt(h.tile.x, h.tile.y)->transparency;
      v = std::max(v - 0.1f * dist, 0.0f);
      Raise(grid[size_t(row * w + col)], v);
      const float half = 0.5f * v, quarter = 0.25f * v;
      Lend(grid, w, row - 1, col, half);
      Lend(grid, w, row + 1, col, half);
      Lend(grid, w, row, col - 1, half);
      Lend(grid, w, row, col + 1, half);
      Lend(grid, w, row - 1, col - 1, quarter);
      Lend(grid, w, row - 1, col + 1, quarter);
      Lend(grid, w, row + 1, col - 1, quarter);
      Lend(grid, w, row + 1, col + 1, quarter);
      // The light grid gets the value before the neighbours' shares are lent.
      RaiseCorners(l, m, v);
    }
}

float ViewGridValue(const std::vector<float>& grid, const zel::Vector2Int& centre, int r, const zel::Vector2Int& t) {
  const int w = 2 * r + 1;
  const int gx = r + t.x - centre.x, gy = r + t.y - centre.y;
  if (gx < 0 || gy < 0 || gx >= w || gy >= w) return -1;
  // Example with r 2 and centre (10, 10): tile (11, 9) gives gx 3 and gy 1, so k = 16. An unbuilt,
  // empty grid yields -1.
  const size_t k = size_t(gx) * size_t(w) + size_t(gy);
  return k < grid.size() ? grid[k] : -1;
}

} // namespace jex

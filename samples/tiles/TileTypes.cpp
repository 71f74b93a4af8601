// The tile-type table (see TileTypes.h).
#include "samples/tiles/TileTypes.h"

namespace jex {

std::vector<TileType> tileTypes;

void RegisterTileTypes() {
  tileTypes.emplace_back(tileFloor, false, false, 1.0f);
  tileTypes.emplace_back(tileWall, true, true, 0.0f);
  tileTypes.emplace_back(tileOutside, true, false, 0.0f);
}

} // namespace jex

// TileRenderer: a component of a 3D object that holds a rectangular grid of
// tile indices (8, 16 or 32 bits each) and shows its tile set's texture on a
// quad through a Renderer3D of its own (material on the pipeline "sprite",
// texture "mainTex"). The grid is kept on the CPU only: the quad shows the
// whole tile-set texture.
//
// Known limits: main thread only. Attaching it to an object that is not 3D
// is a fatal error. An index-width code other than 0, 1 or 2 is reported and
// leaves the grid as it was.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/scene/Object.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zel {
class Renderer3D;
class Texture;

// What a tile renderer needs of a tile set: the texture the quad shows.
struct TileSet {
  sptr<Texture*> texture;
};
} // namespace zel

class TileRenderer : public zel::Component {
public:
  enum IndexWidth : int8_t { Bits8 = 0, Bits16 = 1, Bits32 = 2 };

  TileRenderer() = default;
  ~TileRenderer() override;

  void OnAttach(zel::Transform* ownerTransform) override;
  void OnDetach() override;
  void Register() override;
  void Unregister() override;

  // A width x height grid of entries of the given width, each set to fill
  // (truncated to the entry), replacing the previous grid; binds the tile
  // set's texture as "mainTex" (sRGB view).
  void SetTiles(int width, int height, zel::TileSet* tileSet, int8_t indexWidth, int fill);

  // The entry at (x, y) widened to 32 bits; 0 outside the grid.
  uint32_t GetTile(int x, int y) const;
  zel::Vector2Int GetSize() const { return size; }
  int8_t GetIndexWidth() const { return indexWidth; }
  const uint8_t* GetTileData() const { return tiles.get(); }
  zel::sptr<zel::Renderer3D*> GetRenderer() const { return renderer; }

  static std::vector<TileRenderer*>& Instances();

private:
  zel::Vector2Int size{0, 0};
  int8_t indexWidth = Bits8;
  std::unique_ptr<uint8_t[]> tiles;
  zel::sptr<zel::Renderer3D*> renderer;
  zel::TileSet* tileSet = nullptr;
};

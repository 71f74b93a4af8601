// The viewer's textured quads: rain::TexAtlas cuts a texture into equal cells
// and gives a cell's four texture coordinates; rain::Sprite is one quad (a
// zel::Object3D with a 3D renderer, its own copy of the engine's unit quad
// carrying the cell's coordinates, and a material). The room icons are
// sprites over the atlas "icons.png" (16 x 16 pixel cells).
//
// Texture coordinates follow the engine's quad: vertices top-left, top-right,
// bottom-right, bottom-left; v = 1 at the top edge of the image. The atlas
// counts cell rows from the image's top; every UV keeps 0.001 from the cell's
// edges so that neighbouring cells never bleed in.
//
// Known limits: main thread only; every sprite owns its mesh (four vertices),
// which the icon batch does not read (it draws one quad with each sprite's UVs). An atlas over an empty texture handle is the engine's
// fatal error "Value was nullptr" (its size is read from it).
#pragma once

#include "Engine/assets/Texture.h"
#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/render/Material.h"
#include "Engine/scene/Object.h"

#include <array>

namespace rain {

using CellUVs = std::array<zel::Vector2, 4>;

class TexAtlas {
public:
  TexAtlas(zel::sptr<zel::Texture*> texture, int cellWidth, int cellHeight);
  ~TexAtlas();

  // UVs of cell (column, row), row 0 at the top: top-left, top-right,
  // bottom-right, bottom-left.
  CellUVs GetCellUVs(int column, int row) const;
  void GetCellUVs(const zel::Vector2Int& cell, zel::Vector2 (&uvs)[4]) const;

  int width = 0;
  int height = 0;
  int cellWidth = 0;
  int cellHeight = 0;
  zel::sptr<zel::Texture*> texture;
};

class Sprite {
public:
  // A quad object at (x, y, 1) drawing `material` over the given UVs. With
  // iconLayer it belongs to render layer 4 (the viewer's UI camera draws it);
  // otherwise to 1 (the room camera). The icon batch (IconBatch.h) draws it:
  // its object has no render layer of its own.
  Sprite(int x, int y, zel::sptr<zel::Material*> material, const CellUVs& uvs, bool iconLayer);
  ~Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  bool isPathMarker = false;
  bool isFeatureIcon = false;
  bool isGeometryIcon = false;
  int recordIndex = -1;
  int listIndex = -1;
  uint64_t layer = 1; // the render layer of the camera that shows it
  CellUVs cellUVs{};
  zel::sptr<zel::Object3D*> object;
  Sprite* linked = nullptr;
};

} // namespace rain

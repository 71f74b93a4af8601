// rain::PaletteTable: the bytes of the palette and fade palette texels that
// the room shader's per-pixel colouring reads, in a uniform buffer
// ("paletteTable"). A texel fetched through a palette's sRGB view and
// encoded back to sRGB, rounded to a byte (the shader's Stored), gives the
// texel's byte for every byte value (the encode's error stays below 0.02 of
// a step); the shader reads the byte here and divides it by 255 as that
// rounding does: the same value, worked out once per palette instead of
// four times a pixel.
//
// Rows 0 to 7 and columns 0 to 31 of each palette, addressed as the shader's
// texel fetch addresses them: row 0 is the image's top row, a position past
// the image's edge takes the edge texel, and a missing palette is the
// engine's default texture (one white texel).
//
// Known limits: main thread only. The textures must keep their pixels
// (readWrite, as the viewer loads palettes); one that does not reads as
// white.
#pragma once

#include "Engine/vulkan/Buffer.h"

#include <cstdint>

namespace zel {
class Texture;
}

namespace rain {

class PaletteTable {
public:
  static constexpr int rows = 8;
  static constexpr int columns = 32;
  struct Block {
    // [palette 0, fade palette 1][row][column]: red, green, blue bytes, 0.
    float bytes[2][rows][columns][4] = {};
  };
  static constexpr uint32_t blockBytes = sizeof(Block);
  static_assert(blockBytes == 8192, "the palette table is the shader's std140 layout");

  // A table of two missing palettes (white), uploaded at once.
  PaletteTable();
  ~PaletteTable();
  PaletteTable(const PaletteTable&) = delete;
  PaletteTable& operator=(const PaletteTable&) = delete;

  // Fills the table from the two palettes (either may be empty) and uploads
  // it, making the buffer when it has none.
  void Set(const zel::Texture* palette, const zel::Texture* fadePalette);
  const Block& GetBlock() const { return block; }
  // One palette's entries from its pixels (width x height RGBA bytes, rows in
  // the texture's memory order, its first row the image's top); null pixels
  // or an empty size give white.
  static void FillPalette(const uint8_t* pixels, int width, int height, float (&out)[rows][columns][4]);
  // The buffer handle, as zel::Material::SetBuffer takes it ("paletteTable").
  vk::Buffer* GetBuffer() { return &buffer; }

private:
  Block block;
  vk::Buffer buffer;
};

} // namespace rain

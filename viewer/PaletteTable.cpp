// rain::PaletteTable: the palettes' texel bytes for the room shader.
#include "viewer/PaletteTable.h"

#include "Engine/assets/Texture.h"

#include <algorithm>
#include <cstddef>

namespace rain {

// Set with two null palettes fills every entry white and creates the uniform buffer, so GetBuffer
// has a buffer to bind as soon as the table exists.
PaletteTable::PaletteTable() { Set(nullptr, nullptr); }

PaletteTable::~PaletteTable() {
  if (!buffer.IsNull()) zel::Graphics::FreeBuffer(buffer);
}

// Every one of the 8 x 32 entries clamps its column and row to the image, so a 1 x 1 image repeats
// its single texel everywhere; the fourth float is always 0.
void PaletteTable::FillPalette(const uint8_t* pixels, int width, int height, float (&out)[rows][columns][4]) {
  const bool readable = pixels != nullptr && width > 0 && height > 0;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      float* entry = out[row][column];
      entry[3] = 0;
      if (!readable) {
        entry[0] = entry[1] = entry[2] = 255.0f; // the default texture's white texel
        continue;
      }
      // The shader's fetch clamps to the image.
      const size_t x = static_cast<size_t>(std::min(column, width - 1));
      const size_t y = static_cast<size_t>(std::min(row, height - 1));
      // Four bytes per texel, rows one after another: row 3, column 5 of a 32-wide image starts at
      // byte (3 * 32 + 5) * 4 = 404.
      const uint8_t* texel = pixels + (y * static_cast<size_t>(width) + x) * 4;
      for (int c = 0; c < 3; ++c) entry[c] = static_cast<float>(texel[c]);
    }
}

void PaletteTable::Set(const zel::Texture* palette, const zel::Texture* fadePalette) {
  const zel::Texture* sources[2] = {palette, fadePalette};
  for (int p = 0; p < 2; ++p) {
    const zel::Texture* texture = sources[p];
    FillPalette(texture ? texture->cpuPixels : nullptr, texture ? texture->width : 0, texture ? texture->height : 0,
                block.bytes[p]);
  }
  // Only the first Set creates the buffer; later calls overwrite its whole block in place.
  if (buffer.IsNull()) zel::Graphics::CreateBuffer(blockBytes, buffer, zel::BufferType::Uniform);
  zel::Graphics::BufferData(buffer, 0, blockBytes, &block);
}

} // namespace rain

// The palette table's entries: the texel bytes the room shader's fetch
// would read, rows from the image's top, clamped to the image's edge, white
// without an image.
#include "viewer/PaletteTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using rain::PaletteTable;
using Entries = float[PaletteTable::rows][PaletteTable::columns][4];

// A width x height image whose texel (x, y), y from the top, is (x, y, x + y, 200).
std::vector<uint8_t> Image(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[static_cast<size_t>((y * width + x) * 4)];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x + y);
      p[3] = 200;
    }
  return pixels;
}

TEST(PaletteTable, EntriesAreTheTexelsTheShaderFetches) {
  struct Case {
    const char* name;
    int width, height;
    int row, column;
    float r, g, b;
  };
  const Case cases[] = {
      {"a game palette, top row", 32, 16, 0, 5, 5, 0, 5},
      {"a game palette, surface row", 32, 16, 7, 29, 29, 7, 36},
      {"a narrow image: the last column", 2, 16, 3, 20, 1, 3, 4},
      {"a short image: the last row", 32, 3, 6, 4, 4, 2, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> pixels = Image(c.width, c.height);
    Entries entries;
    PaletteTable::FillPalette(pixels.data(), c.width, c.height, entries);
    const float* entry = entries[c.row][c.column];
    EXPECT_EQ(entry[0], c.r);
    EXPECT_EQ(entry[1], c.g);
    EXPECT_EQ(entry[2], c.b);
    EXPECT_EQ(entry[3], 0.0f);
  }
}

TEST(PaletteTable, WithoutAnImageEveryEntryIsTheDefaultTexturesWhite) {
  Entries entries;
  PaletteTable::FillPalette(nullptr, 32, 16, entries);
  for (int row = 0; row < PaletteTable::rows; ++row)
    for (int column = 0; column < PaletteTable::columns; ++column)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(entries[row][column][c], 255.0f) << row << " " << column;
  const std::vector<uint8_t> pixels = Image(4, 4);
  PaletteTable::FillPalette(pixels.data(), 0, 4, entries);
  EXPECT_EQ(entries[2][3][1], 255.0f);
}

} // namespace

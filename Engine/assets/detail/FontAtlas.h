// The CPU steps of the font atlas build, apart so they can be tested without a
// device: FreeType rasterisation of codes 0 to 254, the shelf packer, and the
// three single-channel pages kept as channels of one RGBA pixel block.
// zel::BuildFontAtlas (FontLoader.cpp) adds the texture.
#pragma once

#include "Engine/assets/Font.h"
#include "Engine/assets/image/Image.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zel::fontatlas {

inline constexpr int pageSide = 1024;
inline constexpr int spacing = 4;
inline constexpr int pageCount = 3;
inline constexpr int firstShelfTop = pageSide - 1 - spacing; // 1019
inline constexpr int maxAttemptsPerGlyph = 255;
inline constexpr uint16_t glyphCount = 255; // codes 0 to 254

// One rendered glyph: width x height coverage bytes, rows top to bottom.
struct GlyphBitmap {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint8_t> pixels;
};

struct GlyphSize {
  int width = 0;
  int height = 0;
};

// Where a glyph went: it covers page columns x .. x + w - 1 and page rows
// y - h + 1 .. y (rows count upward; row 1023 is the top of the picture).
struct Placement {
  int x = 0;
  int y = 0;
  uint8_t page = 0;
};

// Packs the glyphs in order, shelf by shelf, spacing 4; the first shelf of
// page 0 starts at x = 0, every later shelf and page at x = 4. Throws
// std::runtime_error ("Ran out of atlas room in font." past page 2, or the
// attempt-limit message on the 255th failed attempt for one glyph).
std::vector<Placement> PackGlyphs(const std::vector<GlyphSize>& sizes);

// The record of a glyph of code `code`, w x h pixels, placed at p.
Glyph MakeGlyph(uint16_t code, int w, int h, const Placement& p);

// 1024 x 1024 RGBA with every pixel (0, 0, 0, 255): three empty pages.
std::unique_ptr<PixelBuffer> BlankAtlas();

// Copies the bitmap upright into its page's channel of the atlas (page 0
// red, page 1 blue, page 2 green): bitmap row r to page row p.y - r, page
// row y being PixelBuffer row y (counted from the last row in memory). The
// pages live in the atlas itself, so the build touches no other 3 MB.
void CopyIntoAtlas(const GlyphBitmap& bitmap, const Placement& p, PixelBuffer& atlas);

// Renders codes 0 to 254 of the font bytes at the pixel size. False (after
// "Font Error.") when no face can be opened; a failed size is logged and the
// glyphs are rendered anyway; a failed character gives an empty bitmap.
// The work is shared among up to four threads.
bool RasterizeGlyphs(const uint8_t* bytes, size_t byteCount, float pixelSize, std::vector<GlyphBitmap>& glyphs);

// Everything of the build but the texture: the font's glyph records and
// heights, and the composed atlas pixels. Null font after a face error;
// throws as PackGlyphs.
struct AtlasData {
  std::unique_ptr<Font> font;
  std::unique_ptr<PixelBuffer> pixels;
};
AtlasData BuildAtlasData(const uint8_t* bytes, size_t byteCount, float pixelSize);

} // namespace zel::fontatlas

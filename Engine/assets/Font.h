// zel::Font: a glyph atlas rasterised once per font with FreeType. Character
// codes 0 to 254 are rendered at one pixel size, packed shelf by shelf into up
// to three 1024 x 1024 single-channel pages, and the pages are stored as the
// red (page 0), blue (page 1) and green (page 2) channels of one RGBA
// zel::Texture. zel::Glyph is one character's record: the atlas coordinates of
// its corners, its size in atlas units (1 unit = the page side) and its page.
// Glyphs carry no bearing or advance: text layout works from sizes alone.
//
// Also the start-up step FontRasterizer_Init (the one FreeType library of the
// process) and the engine's default font handle (".engine/Variduz.ttf", loaded
// by the debug tools' start-up through zel::Resources::Load_Font).
//
// Known limits: main thread only (the FreeType library is not guarded and the
// atlas texture is a GPU object). Only character codes 0 to 254 exist.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <unordered_map>

namespace zel {

class Texture;

struct Glyph {
  // Top-left, top-right, bottom-left, bottom-right, in texture coordinates.
  Vector2 uv[4];
  // Bitmap width and height / 1024; (0, 0) for codes 0 and 10.
  Vector2 size;
  uint8_t page = 0; // 0 red, 1 blue, 2 green channel of the atlas
};

class Font {
public:
  Font() = default;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font();

  // The glyph of a code, or a default (empty) glyph when the font lacks it.
  const Glyph& Find(uint16_t code) const;

  sptr<Texture*> atlas;
  std::unordered_map<uint16_t, Glyph> glyphs;
  float maxGlyphHeight = 0.0f; // largest size.y, atlas units
  float heightOfA = 0.0f;      // size.y of 'A'
};

// Pixel size the pack loader rasterises at.
inline constexpr float fontPixelSize = 140.0f;
// The pack path of the engine's default font.
inline constexpr const char* defaultFontPath = ".engine/Variduz.ttf";

// Reads byteCount bytes from the stream and builds the font and its atlas
// texture. Null (after the error line) when FreeType cannot open the bytes or
// was never initialised. Throws std::runtime_error with the message text when
// the glyphs do not fit the three atlas pages. Main thread (makes a texture).
std::unique_ptr<Font> BuildFontAtlas(std::istream& stream, uint32_t& byteCount, float& pixelSize);

// The engine's default font; empty until it was loaded.
sptr<Font*> GetDefaultFont();
void SetDefaultFont(sptr<Font*> font);

} // namespace zel

// Start-up step "FontRasterizer_Init": FT_Init_FreeType into the engine-wide
// library. A failure logs and start-up goes on; later builds then give no font.
void FontRasterizer_Init();
bool FontRasterizer_Initialized();

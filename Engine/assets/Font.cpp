// The FreeType library, the CPU steps of the atlas build (rasterise, pack,
// compose) and the default font handle. The texture step is in FontLoader.cpp.
#include "Engine/assets/Font.h"

#include "Engine/assets/detail/Messages.h"
#include "Engine/assets/detail/FontAtlas.h"
#include "Engine/core/Log.h"
#include "Engine/platform/Numbers.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {
FT_Library freeTypeLibrary = nullptr;
bool freeTypeInitialized = false;
zel::sptr<zel::Font*> defaultFont;
} // namespace

// Repeated calls do nothing once FreeType is up; a failed init leaves the library null and the
// flag false, so a later call tries again and every face open in the meantime is refused.
void FontRasterizer_Init() {
  if (freeTypeInitialized) return;
  if (FT_Init_FreeType(&freeTypeLibrary) != 0) {
    freeTypeLibrary = nullptr;
    zel::PrintError(zel::messages::assets::initFailed);
    return;
  }
  freeTypeInitialized = true;
}

bool FontRasterizer_Initialized() { return freeTypeInitialized; }

namespace zel {

Font::~Font() = default;

// A missing code gets a reference to one function-static default glyph, so the returned reference
// stays valid after the call for present and absent codes alike.
const Glyph& Font::Find(uint16_t code) const {
  static const Glyph empty;
  auto it = glyphs.find(code);
  return it == glyphs.end() ? empty : it->second;
}

sptr<Font*> GetDefaultFont() { return defaultFont; }
void SetDefaultFont(sptr<Font*> font) { defaultFont = std::move(font); }

namespace fontatlas {

// Places each glyph in order on shelves that fill left to right and move downward, returning one
// placement per size with the same index; y is a glyph's top row, and its rows run from y down to
// y - h + 1.
std::vector<Placement> PackGlyphs(const std::vector<GlyphSize>& sizes) {
  std::vector<Placement> placements;
  placements.reserve(sizes.size());
  int page = 0;
  int x = 0;
  int y = firstShelfTop;
  int shelfFloor = firstShelfTop;
  for (const GlyphSize& size : sizes) {
    const int w = size.width;
    const int h = size.height;
    int attempts = 0;
    // The loop ends once the glyph fits both across and down; each pass either opens a new shelf,
    // opens a new page, or both.
    while (x + w > pageSide || y - h < 0) {
      if (x + w > pageSide) {
        // Too wide for the rest of the shelf: the next shelf starts one row under the lowest free
        // row of the current one. For example, at x = 1000 with w = 60 on a 1024 side, 1060 > 1024
        // moves the glyph to x = spacing on the new shelf.
        y = shelfFloor - 1;
        x = spacing;
      }
      if (y - h < 0) {
        // Running below row 0 starts the next page from its top, and a fourth page is an error
        // that the font loader catches and logs.
        if (++page >= pageCount) throw std::runtime_error(messages::assets::outOfAtlasRoom);
        x = spacing;
        y = firstShelfTop;
        shelfFloor = firstShelfTop;
      }
      if (++attempts >= maxAttemptsPerGlyph) throw std::runtime_error(messages::assets::tooManyAttempts);
    }
    placements.push_back({x, y, static_cast<uint8_t>(page)});
    x += w + spacing;
    // The shelf floor tracks the lowest free row under every glyph on this shelf, so a tall glyph
    // pushes the next shelf down for the whole shelf.
    shelfFloor = std::min(shelfFloor, y - h - spacing);
  }
  return placements;
}

// Turns a placement into texture coordinates with v flipped. For example, x = 10, w = 50, y =
// 1023, h = 100 on a 1024 page gives u from 10/1024 to 60/1024 and v from 1/1024 (top) to 100/1024
// (bottom).
Glyph MakeGlyph(uint16_t code, int w, int h, const Placement& p) {
  constexpr float a = 1.0f / pageSide;
  const float left = static_cast<float>(p.x) * a;
  const float right = static_cast<float>(p.x + w) * a;
  const float top = 1.0f - static_cast<float>(p.y) * a;
  const float bottom = 1.0f - static_cast<float>(p.y - h + 1) * a;
  Glyph glyph;
  glyph.uv[0] = {left, top};
  glyph.uv[1] = {right, top};
  glyph.uv[2] = {left, bottom};
  glyph.uv[3] = {right, bottom};
  // Codes 0 and 10 keep the default zero size, so they take no room in layout even when their
  // bitmap has pixels.
  if (code != 0 && code != 10) glyph.size = {static_cast<float>(w) * a, static_cast<float>(h) * a};
  glyph.page = p.page;
  return glyph;
}

std::unique_ptr<PixelBuffer> BlankAtlas() {
  auto pixels = std::make_unique<PixelBuffer>(pageSide, pageSide, true);
  // The pixel block is walked four bytes at a time: the colour channels start at zero, and alpha
  // is set to 255 for every pixel.
  for (uint32_t i = 0; i < pixels->size; i += 4) {
    pixels->data[i] = pixels->data[i + 1] = pixels->data[i + 2] = 0;
    pixels->data[i + 3] = 255;
  }
  return pixels;
}

void CopyIntoAtlas(const GlyphBitmap& bitmap, const Placement& p, PixelBuffer& atlas) {
  // Page 0 goes to red, page 1 to blue and page 2 to green; a page past the table falls back to
  // red rather than reading outside it.
  static constexpr int channelOfPage[pageCount] = {0, 2, 1};
  const int channel = channelOfPage[p.page < pageCount ? p.page : 0];
  for (int r = 0; r < bitmap.height; ++r) {
    const uint8_t* source = bitmap.pixels.data() + static_cast<size_t>(r) * bitmap.width;
    // Bitmap row r lands on atlas row p.y - r, matching the downward rows that PackGlyphs
    // reserved; each coverage byte is written into one channel of a four-byte pixel.
    uint8_t* out = atlas.data + atlas.PixelOffset(p.x, p.y - r) + channel;
    for (int l = 0; l < bitmap.width; ++l)
      out[4 * l] = source[l];
  }
}

namespace {

// The slot's bitmap as rows of coverage bytes, top to bottom. Honours the
// pitch (its sign gives the row order) and converts the other pixel modes
// (embedded mono or 2/4-bit strikes) so that a width-by-rows read never runs
// past FreeType's buffer.
GlyphBitmap CopySlotBitmap(const FT_Bitmap& source) {
  GlyphBitmap bitmap;
  // An empty or bufferless bitmap, such as a space, gives a 0 x 0 bitmap, which packs as a
  // zero-size glyph.
  if (source.width == 0 || source.rows == 0 || source.buffer == nullptr) return bitmap;
  FT_Bitmap converted;
  FT_Bitmap_Init(&converted);
  const FT_Bitmap* gray = &source;
  int levels = 256;
  if (source.pixel_mode != FT_PIXEL_MODE_GRAY) {
    // Converts to one byte per pixel with values from 0 to num_grays - 1; if conversion fails, the
    // glyph is left empty.
    if (FT_Bitmap_Convert(freeTypeLibrary, &source, &converted, 1) != 0) {
      FT_Bitmap_Done(freeTypeLibrary, &converted);
      return bitmap;
    }
    gray = &converted;
    levels = std::max<int>(converted.num_grays, 2);
  }
  bitmap.width = static_cast<uint16_t>(std::min<unsigned>(gray->width, 0xFFFF));
  bitmap.height = static_cast<uint16_t>(std::min<unsigned>(gray->rows, 0xFFFF));
  bitmap.pixels.resize(static_cast<size_t>(bitmap.width) * bitmap.height);
  const long pitch = gray->pitch;
  // With a negative pitch, the rows are stored bottom first, so the top row is the last one in
  // memory and stepping by pitch walks upward through the buffer.
  const uint8_t* top = pitch >= 0 ? gray->buffer : gray->buffer - pitch * static_cast<long>(gray->rows - 1);
  for (size_t r = 0; r < bitmap.height; ++r) {
    const uint8_t* row = top + static_cast<long>(r) * pitch;
    uint8_t* out = bitmap.pixels.data() + r * bitmap.width;
    // Fewer grey levels are stretched to the full 0 to 255 range. For example, a mono bitmap has 2
    // levels, so value 1 becomes 255.
    if (levels == 256) {
      std::memcpy(out, row, bitmap.width);
    } else {
      for (size_t c = 0; c < bitmap.width; ++c)
        out[c] = static_cast<uint8_t>(row[c] * 255 / (levels - 1));
    }
  }
  // The converted buffer has to be freed whether or not it was used; it was initialised empty, so
  // releasing an unused one is harmless.
  FT_Bitmap_Done(freeTypeLibrary, &converted);
  return bitmap;
}

} // namespace

bool RasterizeGlyphs(const uint8_t* bytes, size_t byteCount, float pixelSize, std::vector<GlyphBitmap>& glyphs) {
  glyphs.clear();
  // Truncated toward zero; sizes outside 0..65535 (and NaN) ask for 65535, which FreeType refuses.
  const auto pixels = pixelSize >= 0.0f && pixelSize < 65536.0f ? static_cast<FT_UInt>(pixelSize) : 0xFFFFu;
  // Each face is a separate FreeType face over the same memory bytes, so the bytes must outlive
  // every face, which they do because all faces are closed before returning.
  auto openFace = [&](FT_Face& face) {
    face = nullptr;
    return freeTypeLibrary != nullptr &&
           FT_New_Memory_Face(freeTypeLibrary, bytes, static_cast<FT_Long>(byteCount), 0, &face) == 0;
  };
  FT_Face face = nullptr;
  if (!openFace(face)) {
    PrintError(messages::assets::faceError);
    return false;
  }
  // A size failure is only logged. The glyphs are still rendered with the face as it stands.
  const bool sized = FT_Set_Pixel_Sizes(face, pixels, pixels) == 0;
  if (!sized)
    PrintError(messages::assets::sizeErrorPrefix + platform::FormatFixed(pixelSize, 6) + messages::assets::sizeErrorSuffix);

  // The codes are shared out among a few threads, code k to thread k mod n,
  // each with a face of its own (a face serves one thread at a time; faces
  // are opened and closed here, on the calling thread). The bitmaps are the
  // same whichever thread renders them.
  std::vector<FT_Face> faces{face};
  // hardware_concurrency may report 0; the clamp makes that one thread, and at most four are used.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  while (faces.size() < threads) {
    FT_Face extra = nullptr;
    if (!openFace(extra)) break;
    // An extra face that cannot take the size stops the growth, so every face renders at the same
    // size and the bitmaps do not depend on which thread rendered them.
    if (sized && FT_Set_Pixel_Sizes(extra, pixels, pixels) != 0) {
      FT_Done_Face(extra);
      break;
    }
    faces.push_back(extra);
  }
  // The vector is sized before any thread starts, so each thread writes only its own elements and
  // no reallocation happens while they run.
  glyphs.resize(glyphCount);
  auto render = [&glyphs, &faces](size_t part) {
    for (size_t code = part; code < glyphCount; code += faces.size())
      if (FT_Load_Char(faces[part], code, FT_LOAD_RENDER) == 0)
        glyphs[code] = CopySlotBitmap(faces[part]->glyph->bitmap);
  };
  std::vector<std::thread> helpers;
  for (size_t part = 1; part < faces.size(); ++part) helpers.emplace_back(render, part);
  render(0);
  // All helpers must finish before the faces they use are closed.
  for (std::thread& helper : helpers) helper.join();
  for (FT_Face f : faces) FT_Done_Face(f);
  // Codes that FreeType could not load keep empty bitmaps; only a face that cannot be opened makes
  // this return false.
  return true;
}

AtlasData BuildAtlasData(const uint8_t* bytes, size_t byteCount, float pixelSize) {
  AtlasData data;
  std::vector<GlyphBitmap> bitmaps;
  // A raster failure returns data with a null font, which BuildFontAtlas treats as no font.
  if (!RasterizeGlyphs(bytes, byteCount, pixelSize, bitmaps)) return data;

  std::vector<GlyphSize> sizes;
  sizes.reserve(bitmaps.size());
  for (const GlyphBitmap& b : bitmaps)
    sizes.push_back({b.width, b.height});
  // Throws std::runtime_error when the glyphs overflow the pages; it is left to propagate to
  // Load_Font.
  const std::vector<Placement> placements = PackGlyphs(sizes);

  auto font = std::make_unique<Font>();
  data.pixels = BlankAtlas();
  // Glyph codes are the bitmap indices, so the map holds one glyph for each rendered code.
  for (uint16_t code = 0; code < bitmaps.size(); ++code) {
    const GlyphBitmap& bitmap = bitmaps[code];
    font->glyphs.emplace(code, MakeGlyph(code, bitmap.width, bitmap.height, placements[code]));
    CopyIntoAtlas(bitmap, placements[code], *data.pixels);
  }

  // maxGlyphHeight is scanned over codes 0 to glyphs.size() - 1, which are exactly the keys
  // inserted above.
  font->heightOfA = font->Find('A').size.y;
  for (uint16_t code = 0; code < font->glyphs.size(); ++code)
    font->maxGlyphHeight = std::max(font->maxGlyphHeight, font->Find(code).size.y);
  data.font = std::move(font);
  return data;
}

} // namespace fontatlas
} // namespace zel

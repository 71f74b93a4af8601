// Text layout: a string becomes one textured quad per visible character, laid
// out from the glyph records of a zel::Font, with newlines, three horizontal
// and three vertical alignments, per-character vertical offsets for raised
// marks and descenders, and the colour tags <c(r, g, b)> and <c(r, g, b, a)>
// (sRGB components of any size, removed from the shown text, colouring what
// follows). Vertices use zel::FontVertex, the layout of the "font" pipeline.
//
// LayoutText is the whole layout without a mesh (testable without a device);
// BuildTextMesh (TextMesh.cpp) hands its arrays to a zel::Mesh.
//
// Known limits: main thread only for BuildTextMesh. Characters are bytes:
// codes above 127 (and codes the font lacks) become zero-size quads. The wrap
// width is accepted and unused: lines break only at newlines.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/vulkan/VertexStructure.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zel {

class Font;
class Mesh;

struct FontVertex {
  Vector3 position;
  Vector2 uv;
  int32_t page = 0;
  Vector4 colour{1.0f, 1.0f, 1.0f, 1.0f}; // linear RGBA

  FontVertex() = default;
};
static_assert(sizeof(FontVertex) == 40, "the font pipeline expects a 40-byte vertex");

// POSITION_0 (vec3), UV_0 (vec2), INT (page), COLOR_0 (vec4), stride 40.
extern const VertexStructure FontVertexStructure;

// One tag span: the '<' at start, the '>' at start + length.
struct TagSpan {
  uint64_t start = 0;
  uint64_t length = 0;
};

// What ParseColorTag read (named apart from the ColorTag string builders of
// Engine/core/Strings.h, which share the namespace).
struct ColorTagResult {
  uint8_t kind = 1; // 0 colour tag, 1 anything else
  std::string name;
  bool valid = false;
  std::string components[4];
  uint8_t count = 0; // components seen at ')'
  uint64_t start = 0;
};

// Parses the tag whose '<' is at `start`; a complete tag is appended to spans.
ColorTagResult ParseColorTag(uint64_t start, const std::string& text, std::vector<TagSpan>& spans);

// From this character index (into the text with tags removed) on, this colour.
struct ColorRun {
  uint32_t index = 0;
  Vector4 colour;
};

// The colour pass: the runs (first {0, white}) and the text with every
// complete tag removed.
struct ColoredText {
  std::vector<ColorRun> runs;
  std::string text;
};
ColoredText ApplyColorTags(const std::string& text);

// Layout constants in font units (1 unit = the atlas page side).
inline constexpr float textBlankAdvance = 0.04f;
inline constexpr float textLetterSpacing = 0.005f;

// Vertex and index arrays from new[], as the mesh takes them over.
struct TextGeometry {
  std::unique_ptr<uint8_t[]> vertexBytes; // vertexCount FontVertex records
  int vertexCount = 0;
  std::unique_ptr<unsigned int[]> indices;
  unsigned indexCount = 0;

  const FontVertex* Vertices() const { return reinterpret_cast<const FontVertex*>(vertexBytes.get()); }
};

// horizontal: 0 left, 1 centre, 2 right (others left); vertical: 0 bottom,
// 1 centre, 2 top (others top). A text with nothing to draw (empty, only
// blanks and newlines, or only colour tags) gives one invisible vertex and
// the single index 0.
TextGeometry LayoutText(const std::string& text, const Font& font, float size, bool colourTags, uint8_t horizontal,
                        uint8_t vertical);

// Fills the mesh (made when the handle is empty) with the layout; does not
// apply it. wrapWidth is unused.
void BuildTextMesh(sptr<Mesh*>& mesh, const std::string& text, sptr<Font*> font, float size, bool colourTags,
                   uint8_t horizontal, uint8_t vertical, float wrapWidth);

} // namespace zel

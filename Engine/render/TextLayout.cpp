// Colour tags, the colour pass and the text layout (see TextLayout.h).
#include "Engine/render/TextLayout.h"

#include "Engine/assets/Font.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <new>
#include <optional>
#include <string_view>

namespace zel {

const VertexStructure FontVertexStructure(40, POSITION_0, UV_0, INT, COLOR_0);

namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The leading decimal number of a component, as the standard string-to-float
// conversion reads it in the C locale: none when there is no number or it
// lies outside the float range.
std::optional<float> ComponentValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
    ++i;
  text.remove_prefix(i);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  float value = 0.0f;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  (void)end;
  if (error != std::errc()) return std::nullopt;
  return value;
}

// The linear colour of a valid colour tag, or none when a component is not a number.
std::optional<Vector4> TagColour(const ColorTagResult& tag) {
  float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const int used = tag.count == 4 ? 4 : 3;
  for (int i = 0; i < used; ++i) {
    std::optional<float> v = ComponentValue(tag.components[i]);
    if (!v) return std::nullopt;
    c[i] = *v;
  }
  return Vector4{c[0], c[1], c[2], c[3]}.ToLinearColor();
}

// Vertical offset of a character against the line's baseline, in font units.
float RaiseOf(char c, float glyphHeight, float maxGlyphHeight) {
  switch (c) {
  case '\'':
  case '*':
  case '^':
  case '"':
  case '`':
    return 0.8f * maxGlyphHeight - glyphHeight;
  case '~':
  case '-':
  case '=':
  case '+':
    return 0.4f * maxGlyphHeight - glyphHeight;
  case 'g':
  case 'q':
  case 'p':
  case 'y':
  case 'Q':
  case ',':
    return -0.3f * glyphHeight;
  default:
    return 0.0f;
  }
}

// Characters above 127 are negative as signed bytes and find no glyph.
const Glyph& GlyphOf(const Font& font, char c) {
  static const Glyph none;
  const auto code = static_cast<signed char>(c);
  return code < 0 ? none : font.Find(static_cast<uint16_t>(code));
}

TextGeometry InvisibleGeometry() {
  TextGeometry g;
  g.vertexBytes.reset(new uint8_t[sizeof(FontVertex)]);
  auto* v = new (g.vertexBytes.get()) FontVertex();
  v->colour = {0.0f, 0.0f, 0.0f, 0.0f};
  g.vertexCount = 1;
  g.indices.reset(new unsigned int[1]{0});
  g.indexCount = 1;
  return g;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

} // namespace

ColorTagResult ParseColorTag(uint64_t start, const std::string& text, std::vector<TagSpan>& spans) {
  enum class State { Name, Arguments, Closing };
  ColorTagResult tag;
  tag.start = start;
  State state = State::Name;
  int commas = 0;
  for (uint64_t i = start + 1; i < text.size(); ++i) {
    const char c = text[i];
    switch (state) {
    case State::Name:
      if (c == '(') {
        state = State::Arguments;
        if (tag.name == "c") {
          tag.valid = true;
          tag.kind = 0;
        }
      } else if (c == '>') {
        tag.valid = false;
        return tag;
      } else {
        tag.name += c;
      }
      break;
    case State::Arguments:
      if (tag.kind != 0 || IsBlankOrTab(c)) break;
      if (c == ',') {
        if (++commas >= 4) {
          tag.valid = false;
          return tag;
        }
      } else if (c == ')') {
        tag.count = static_cast<uint8_t>(commas + 1);
        if (tag.count != 3 && tag.count != 4) {
          tag.valid = false;
          return tag;
        }
        state = State::Closing;
      } else {
        tag.components[commas] += c;
      }
      break;
    case State::Closing:
      if (IsBlankOrTab(c)) break;
      if (c == '>') {
        tag.valid = true;
        spans.push_back({start, i - start});
      } else {
        tag.valid = false;
      }
      return tag;
    }
    if (c == '<' || c == '>') return tag;
  }
  return tag;
}

ColoredText ApplyColorTags(const std::string& text) {
  ColoredText out;
  out.runs.push_back({0, Vector4{1.0f, 1.0f, 1.0f, 1.0f}.ToLinearColor()});
  std::vector<TagSpan> spans;
  for (uint64_t i = 0; i < text.size(); ++i) {
    if (text[i] != '<') continue;
    const ColorTagResult tag = ParseColorTag(i, text, spans);
    if (!tag.valid || tag.kind != 0) continue;
    const std::optional<Vector4> colour = TagColour(tag);
    if (!colour) continue;
    uint64_t removedBefore = 0;
    for (const TagSpan& span : spans)
      if (span.start < tag.start) removedBefore += span.length + 1;
    out.runs.push_back({static_cast<uint32_t>(tag.start - removedBefore), *colour});
  }
  out.text.reserve(text.size());
  uint64_t from = 0;
  for (const TagSpan& span : spans) {
    out.text.append(text, from, span.start - from);
    from = span.start + span.length + 1;
  }
  out.text.append(text, from);
  return out;
}

TextGeometry LayoutText(const std::string& text, const Font& font, float size, bool colourTags, uint8_t horizontal,
                        uint8_t vertical) {
  ColoredText coloured;
  if (colourTags)
    coloured = ApplyColorTags(text);
  else
    coloured.text = text;
  const std::string& shown = coloured.text;

  unsigned quads = 0;
  for (char c : shown)
    if (c != '\n' && c != ' ') ++quads;
  // Nothing visible (also blank-only or tag-only text): a mesh needs at least one vertex.
  if (quads == 0) return InvisibleGeometry();

  TextGeometry g;
  g.vertexCount = static_cast<int>(quads * 4);
  g.vertexBytes.reset(new uint8_t[sizeof(FontVertex) * quads * 4]);
  auto* vertices = reinterpret_cast<FontVertex*>(g.vertexBytes.get());
  for (unsigned i = 0; i < quads * 4; ++i)
    new (vertices + i) FontVertex();
  g.indexCount = quads * 6;
  g.indices.reset(new unsigned int[quads * 6]);

  const std::vector<std::string_view> lines = SplitLines(shown);
  const auto n = static_cast<float>(lines.size());
  const float lineHeight = font.maxGlyphHeight;
  const float scale = size / lineHeight;
  const float verticalOffset = vertical == 0 ? 0.5f - n * size : (vertical == 1 ? n * size * 0.5f : 0.5f);

  uint64_t k = 0;
  size_t runsReached = 0; // runs whose index is <= k; the last of them colours character k
  Vector4 colour{1.0f, 1.0f, 1.0f, 1.0f};
  unsigned vertexBase = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const float lineY = -lineHeight * static_cast<float>(i);
    float width = 0.0f;
    for (char c : line)
      width += (c == ' ' ? textBlankAdvance : GlyphOf(font, c).size.x) + textLetterSpacing;
    const float lineOffset = horizontal == 1 ? -0.5f * width : (horizontal == 2 ? -width : 0.0f);

    float x = 0.0f;
    unsigned blanks = 0;
    for (size_t j = 0; j < line.size(); ++j, ++k) {
      if (colourTags) {
        while (runsReached < coloured.runs.size() && coloured.runs[runsReached].index <= k)
          ++runsReached;
        if (runsReached > 0) colour = coloured.runs[runsReached - 1].colour;
      }
      const char c = line[j];
      if (c == ' ') {
        x += textBlankAdvance;
        ++blanks;
        continue;
      }
      const Glyph& glyph = GlyphOf(font, c);
      const float p = RaiseOf(c, glyph.size.y, font.maxGlyphHeight);
      const float left = (x + lineOffset) * scale;
      const float right = (x + lineOffset + glyph.size.x) * scale;
      const float top = (glyph.size.y + p + lineY) * scale - verticalOffset;
      const float bottom = (p + lineY) * scale - verticalOffset;
      FontVertex* quad = vertices + vertexBase + (j - blanks) * 4;
      const Vector3 corners[4] = {{left, top, 0.0f}, {right, top, 0.0f}, {left, bottom, 0.0f}, {right, bottom, 0.0f}};
      for (int corner = 0; corner < 4; ++corner) {
        quad[corner].position = corners[corner];
        quad[corner].uv = glyph.uv[corner];
        quad[corner].page = glyph.page;
        quad[corner].colour = colour;
      }
      x += glyph.size.x + textLetterSpacing;
    }
    ++k; // the line's newline
    vertexBase += static_cast<unsigned>(line.size() - blanks) * 4;
  }

  for (unsigned q = 0; q < quads; ++q) {
    const unsigned b = q * 4;
    const unsigned int quadIndices[6] = {b + 2, b + 1, b, b + 3, b + 1, b + 2};
    std::copy(quadIndices, quadIndices + 6, g.indices.get() + q * 6);
  }
  return g;
}

} // namespace zel

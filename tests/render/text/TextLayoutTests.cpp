// Colour tags, the colour pass and the text layout over a small font of
// known glyph sizes.
#include "Engine/assets/Font.h"
#include "Engine/render/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zel::test {
namespace {

Vector4 Linear(float r, float g, float b, float a = 1.0f) { return Vector4{r, g, b, a}.ToLinearColor(); }

void ExpectColour(const Vector4& got, const Vector4& want) {
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.z, want.z);
  EXPECT_FLOAT_EQ(got.w, want.w);
}

TEST(ColorTags, ParserAndColourPass) {
  struct Run {
    uint32_t index;
    Vector4 colour;
  };
  struct Case {
    std::string text;
    std::string shown;
    std::vector<Run> tagRuns; // the runs after the first white one
  };
  const Vector4 red = Linear(1, 0, 0);
  const std::vector<Case> cases = {
      {"<c(1, 0, 0)>Hi", "Hi", {{0, red}}},
      {"A<c(0, 1, 0)>B", "AB", {{1, Linear(0, 1, 0)}}},
      {"<c(1,0,0,0.5)>x", "x", {{0, Linear(1, 0, 0, 0.5f)}}},
      {"<c(1,0)>x", "<c(1,0)>x", {}},
      {"<c(1,0,0,0,0)>x", "<c(1,0,0,0,0)>x", {}},
      {"<b(1,0,0)>x", "<b(1,0,0)>x", {}},
      {"<c>", "<c>", {}},
      {"<c(1,0,0) >x", "x", {{0, red}}},
      {"<c(1,0,0)x>", "<c(1,0,0)x>", {}},
      {"<c(1,0,0", "<c(1,0,0", {{0, red}}}, // incomplete: stays, still colours
      {"<c(1,0,0<c(0,1,0)>x", "<c(1,0,0x", {{0, red}, {8, Linear(0, 1, 0)}}},
      {"<c(a,0,0)>x", "x", {}},
      {"<c(1e39,0,0)>x", "x", {}},                          // out of float range: removed, no colour
      {"<c(2, 0.5, +0)>x", "x", {{0, Linear(2, 0.5f, 0)}}}, // not clamped
      {"a\n\n<c(0,0,1)>b", "a\n\nb", {{3, Linear(0, 0, 1)}}},
      {"<c(1,0,0)>a<c(0,1,0)>b<c(0,0,1)>", "ab", {{0, red}, {1, Linear(0, 1, 0)}, {2, Linear(0, 0, 1)}}},
      {"x < y > z", "x < y > z", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ColoredText result = ApplyColorTags(c.text);
    EXPECT_EQ(result.text, c.shown);
    ASSERT_EQ(result.runs.size(), c.tagRuns.size() + 1);
    EXPECT_EQ(result.runs[0].index, 0u);
    ExpectColour(result.runs[0].colour, Vector4{1, 1, 1, 1});
    for (size_t i = 0; i < c.tagRuns.size(); ++i) {
      EXPECT_EQ(result.runs[i + 1].index, c.tagRuns[i].index);
      ExpectColour(result.runs[i + 1].colour, c.tagRuns[i].colour);
    }
  }
}

TEST(ColorTags, ParseResultFields) {
  std::vector<TagSpan> spans;
  const std::string text = "ab<c( 1 ,2,\t3 ,4 )  >";
  const ColorTagResult tag = ParseColorTag(2, text, spans);
  EXPECT_EQ(tag.kind, 0);
  EXPECT_EQ(tag.name, "c");
  EXPECT_TRUE(tag.valid);
  EXPECT_EQ(tag.count, 4);
  EXPECT_EQ(tag.components[0], "1");
  EXPECT_EQ(tag.components[3], "4");
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].start, 2u);
  EXPECT_EQ(spans[0].length, text.size() - 1 - 2);

  const ColorTagResult other = ParseColorTag(0, "<b c(1,2,3)>", spans);
  EXPECT_EQ(other.kind, 1);
  EXPECT_EQ(other.name, "b c");
  EXPECT_FALSE(other.valid);
  EXPECT_EQ(spans.size(), 1u);
}

// Glyphs of known sizes; the tallest is 0.1 units, so size 2 scales by 20.
class TextLayout : public ::testing::Test {
protected:
  void SetUp() override {
    Add('a', 0.05f, 0.06f, 0);
    Add('b', 0.06f, 0.08f, 1);
    Add('g', 0.05f, 0.07f, 2);
    Add('\'', 0.01f, 0.03f, 0);
    Add('-', 0.03f, 0.01f, 0);
    Add('H', 0.07f, 0.1f, 0);
    Add('i', 0.02f, 0.09f, 0);
    font.maxGlyphHeight = 0.1f;
  }
  void Add(char c, float w, float h, uint8_t page) {
    Glyph g;
    g.size = {w, h};
    g.page = page;
    for (int i = 0; i < 4; ++i)
      g.uv[i] = {0.1f * i + w, 0.2f * i + h};
    font.glyphs[static_cast<uint16_t>(c)] = g;
  }
  TextGeometry Layout(const std::string& text, uint8_t horizontal = 0, uint8_t vertical = 2, bool tags = true) {
    return LayoutText(text, font, size, tags, horizontal, vertical);
  }
  const FontVertex& Vertex(const TextGeometry& g, int quad, int corner) { return g.Vertices()[quad * 4 + corner]; }

  Font font;
  float size = 2.0f;
  float scale = 20.0f;
};

TEST_F(TextLayout, NothingToDrawGivesOneInvisibleVertex) {
  for (const std::string text : {"", " ", "   ", "\n", "\n \n", " \n\n ", "<c(1,0,0)>", "<c(1,0,0)> <c(0,1,0)>\n"}) {
    SCOPED_TRACE("'" + text + "'");
    const TextGeometry g = Layout(text);
    ASSERT_EQ(g.vertexCount, 1);
    ASSERT_EQ(g.indexCount, 1u);
    EXPECT_EQ(g.indices[0], 0u);
    const FontVertex& v = g.Vertices()[0];
    EXPECT_EQ(v.position.x, 0.0f);
    EXPECT_EQ(v.uv.y, 0.0f);
    EXPECT_EQ(v.page, 0);
    ExpectColour(v.colour, {0, 0, 0, 0});
  }
}

TEST_F(TextLayout, QuadsCornersAndIndices) {
  const TextGeometry g = Layout("ab");
  ASSERT_EQ(g.vertexCount, 8);
  ASSERT_EQ(g.indexCount, 12u);
  const unsigned want[12] = {2, 1, 0, 3, 1, 2, 6, 5, 4, 7, 5, 6};
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(g.indices[i], want[i]) << i;
  // Top alignment subtracts 0.5.
  const float v = 0.5f;
  EXPECT_FLOAT_EQ(Vertex(g, 0, 0).position.x, 0.0f);
  EXPECT_FLOAT_EQ(Vertex(g, 0, 0).position.y, 0.06f * scale - v);
  EXPECT_FLOAT_EQ(Vertex(g, 0, 3).position.x, 0.05f * scale);
  EXPECT_FLOAT_EQ(Vertex(g, 0, 3).position.y, -v);
  EXPECT_FLOAT_EQ(Vertex(g, 1, 0).position.x, (0.05f + 0.005f) * scale);
  EXPECT_FLOAT_EQ(Vertex(g, 1, 1).position.x, (0.05f + 0.005f + 0.06f) * scale);
  for (int corner = 0; corner < 4; ++corner) {
    EXPECT_FLOAT_EQ(Vertex(g, 1, corner).uv.x, font.glyphs['b'].uv[corner].x);
    EXPECT_FLOAT_EQ(Vertex(g, 1, corner).uv.y, font.glyphs['b'].uv[corner].y);
    EXPECT_EQ(Vertex(g, 1, corner).page, 1);
    EXPECT_EQ(Vertex(g, 1, corner).position.z, 0.0f);
    ExpectColour(Vertex(g, 1, corner).colour, {1, 1, 1, 1});
  }
}

TEST_F(TextLayout, BlanksAdvanceWithoutQuads) {
  const TextGeometry g = Layout("a b");
  ASSERT_EQ(g.vertexCount, 8);
  EXPECT_FLOAT_EQ(Vertex(g, 1, 0).position.x, (0.04f + 0.05f + 0.005f) * scale);
  const TextGeometry lead = Layout("  a");
  ASSERT_EQ(lead.vertexCount, 4);
  EXPECT_FLOAT_EQ(Vertex(lead, 0, 0).position.x, 0.08f * scale);
}

TEST_F(TextLayout, HorizontalAndVerticalAlignment) {
  const float width = 0.05f + 0.06f + 0.01f; // "ab"
  const TextGeometry centred = Layout("ab", 1, 1);
  EXPECT_FLOAT_EQ(Vertex(centred, 0, 0).position.x, -0.5f * width * scale);
  EXPECT_NEAR(Vertex(centred, 1, 1).position.x, (0.5f * width - 0.005f) * scale, 1e-5f);
  // Centre: one line is offset by size / 2.
  EXPECT_FLOAT_EQ(Vertex(centred, 0, 3).position.y, -0.5f * size);
  const TextGeometry right = Layout("ab", 2, 0);
  EXPECT_NEAR(Vertex(right, 1, 1).position.x, -0.005f * scale, 1e-5f);
  // Bottom: 0.5 - lines * size is subtracted.
  EXPECT_FLOAT_EQ(Vertex(right, 0, 3).position.y, -(0.5f - size));
  const TextGeometry other = Layout("a", 7, 9); // unknown values: left, top
  EXPECT_FLOAT_EQ(Vertex(other, 0, 0).position.x, 0.0f);
  EXPECT_FLOAT_EQ(Vertex(other, 0, 3).position.y, -0.5f);
  // Two centred lines: each centred on its own width, the block offset by 2 * size / 2.
  const TextGeometry two = Layout("ab\na", 1, 1);
  EXPECT_FLOAT_EQ(Vertex(two, 2, 0).position.x, -0.5f * (0.05f + 0.005f) * scale);
  EXPECT_FLOAT_EQ(Vertex(two, 2, 3).position.y, -0.1f * scale - size);
}

TEST_F(TextLayout, LineBreaksAndTheirColours) {
  const TextGeometry g = Layout("a\n\n<c(1,0,0)>b");
  ASSERT_EQ(g.vertexCount, 8);
  EXPECT_FLOAT_EQ(Vertex(g, 1, 3).position.y, -2 * 0.1f * scale - 0.5f);
  EXPECT_FLOAT_EQ(Vertex(g, 1, 0).position.x, 0.0f);
  ExpectColour(Vertex(g, 0, 0).colour, {1, 1, 1, 1});
  ExpectColour(Vertex(g, 1, 0).colour, Linear(1, 0, 0));
  // A newline at the very end starts no line: "a\n" is one line when centred.
  EXPECT_FLOAT_EQ(Vertex(Layout("a\n", 0, 1), 0, 3).position.y, -0.5f * size);
}

TEST_F(TextLayout, ColourTagsColourWhatFollows) {
  const TextGeometry hi = Layout("<c(1, 0, 0)>Hi");
  ASSERT_EQ(hi.vertexCount, 8);
  ASSERT_EQ(hi.indexCount, 12u);
  for (int i = 0; i < 8; ++i)
    ExpectColour(hi.Vertices()[i].colour, {1, 0, 0, 1});
  const TextGeometry ab = Layout("a <c(0,1,0,0.25)>b");
  ExpectColour(Vertex(ab, 0, 0).colour, {1, 1, 1, 1});
  ExpectColour(Vertex(ab, 1, 0).colour, Linear(0, 1, 0, 0.25f));
  // Without colour tags the tag is text (unknown glyphs are zero-size quads) and all is white.
  const TextGeometry plain = Layout("<c(1,0,0)>a", 0, 2, false);
  EXPECT_EQ(plain.vertexCount, 11 * 4);
  ExpectColour(Vertex(plain, 10, 0).colour, {1, 1, 1, 1});
}

TEST_F(TextLayout, RaisedMarksDescendersAndUnknownCharacters) {
  const TextGeometry g = Layout("'-g\xC3");
  ASSERT_EQ(g.vertexCount, 16);
  EXPECT_FLOAT_EQ(Vertex(g, 0, 0).position.y, 0.8f * 0.1f * scale - 0.5f);
  EXPECT_FLOAT_EQ(Vertex(g, 1, 0).position.y, 0.4f * 0.1f * scale - 0.5f);
  EXPECT_FLOAT_EQ(Vertex(g, 2, 3).position.y, -0.3f * 0.07f * scale - 0.5f);
  // A byte above 127 finds no glyph: a zero-size quad at the pen position.
  const FontVertex& unknown = Vertex(g, 3, 0);
  EXPECT_EQ(Vertex(g, 3, 3).position.x, unknown.position.x);
  EXPECT_EQ(unknown.uv.x, 0.0f);
}

TEST(FontVertexLayout, MatchesTheFontPipeline) {
  EXPECT_EQ(FontVertexStructure.stride, 40);
  EXPECT_EQ(FontVertexStructure.OffsetOf(UV_0), 12);
  EXPECT_EQ(FontVertexStructure.OffsetOf(INT), 20);
  EXPECT_EQ(FontVertexStructure.OffsetOf(COLOR_0), 24);
  const FontVertex v;
  ExpectColour(v.colour, {1, 1, 1, 1});
  EXPECT_EQ(v.page, 0);
}

} // namespace
} // namespace zel::test

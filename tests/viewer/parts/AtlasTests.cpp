// Texture atlas cells: the four UVs of a cell, rows counted from the top of
// the image, 0.001 inside every edge.
#include "viewer/Sprite.h"

#include <gtest/gtest.h>

namespace {

// A texture of a given size without GPU objects: the atlas only reads its size.
class SizedTexture : public zel::Texture {
public:
  SizedTexture(uint16_t w, uint16_t h) {
    width = w;
    height = h;
  }
};

TEST(TexAtlas, CellUVsByColumnAndRowFromTheTop) {
  struct Case {
    uint16_t width, height;
    int column, row;
    float u0, u1, v0, v1; // left and right u, bottom and top v
  };
  const Case cases[] = {
      {128, 64, 0, 0, 0.001f, 0.124f, 0.751f, 0.999f},
      {128, 64, 7, 3, 0.876f, 0.999f, 0.001f, 0.249f},
      {128, 64, 1, 2, 0.126f, 0.249f, 0.251f, 0.499f},
      // 70 pixels high: four whole rows, the top cells start 6 pixels below the top edge.
      {128, 70, 0, 0, 0.001f, 0.124f, 48.0f / 70 + 0.001f, 64.0f / 70 - 0.001f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " cell " << c.column << "," << c.row);
    const rain::TexAtlas atlas(zel::sptr<zel::Texture*>(new SizedTexture(c.width, c.height)), 16, 16);
    const rain::CellUVs uv = atlas.GetCellUVs(c.column, c.row);
    const float e = 1e-5f;
    EXPECT_NEAR(uv[0].x, c.u0, e); // top-left
    EXPECT_NEAR(uv[0].y, c.v1, e);
    EXPECT_NEAR(uv[1].x, c.u1, e); // top-right
    EXPECT_NEAR(uv[1].y, c.v1, e);
    EXPECT_NEAR(uv[2].x, c.u1, e); // bottom-right
    EXPECT_NEAR(uv[2].y, c.v0, e);
    EXPECT_NEAR(uv[3].x, c.u0, e); // bottom-left
    EXPECT_NEAR(uv[3].y, c.v0, e);

    zel::Vector2 array[4];
    atlas.GetCellUVs(zel::Vector2Int(c.column, c.row), array);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(array[i].x, uv[i].x) << i;
  }
}

} // namespace

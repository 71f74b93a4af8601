// Vertex attribute sizes, structures, offsets and the default vertex.
#include "Engine/vulkan/VertexStructure.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zel {
namespace {

TEST(VertexStructure, AttributeSizesFollowTheTable) {
  struct Case {
    int first, last, size;
  };
  const Case cases[] = {{0, 2, 4},   {3, 3, 8},   {4, 4, 0},   {5, 5, 8},   {6, 6, 12},  {7, 7, 16},
                        {8, 17, 12}, {18, 27, 8}, {28, 37, 12}, {38, 47, 16}};
  for (const Case& c : cases)
    for (int id = c.first; id <= c.last; ++id) {
      SCOPED_TRACE(id);
      EXPECT_EQ(VertexAttributeSize(static_cast<VertexAttribute>(id)), c.size);
    }
  EXPECT_EQ(static_cast<int>(UV_3), 21);
}

TEST(VertexStructure, UnsupportedIdsPrintOncePerQuery) {
  for (int id : {48, 255}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(VertexAttributeSize(static_cast<VertexAttribute>(id)), 0);
    EXPECT_EQ(VertexAttributeSize(static_cast<VertexAttribute>(id)), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "UNSUPPORTED VERTEX STRUCTURE ATTRIBUTE\nUNSUPPORTED VERTEX STRUCTURE ATTRIBUTE\n");
  }
}

TEST(VertexStructure, DefaultLayout) {
  const VertexStructure& d = DefaultVertexStructure;
  ASSERT_EQ(d.attributes.size(), 3u);
  EXPECT_EQ(d.Stride(), 32u);
  EXPECT_EQ(d.OffsetOf(POSITION_0), 0);
  EXPECT_EQ(d.OffsetOf(NORMAL_0), 12);
  EXPECT_EQ(d.OffsetOf(UV_0), 24);
  EXPECT_EQ(d.Find(UV_0), 2);
  EXPECT_EQ(d.Find(COLOR_0), -1);
  EXPECT_EQ(d.OffsetOf(COLOR_0), -1);
}

TEST(VertexStructure, ConstructionKeepsTheFirstIdAndDropsLaterNulls) {
  const VertexStructure lines(28, POSITION_0, COLOR_0);
  EXPECT_EQ(lines.attributes, (std::vector<VertexAttribute>{POSITION_0, COLOR_0}));
  EXPECT_EQ(lines.OffsetOf(COLOR_0), 12);

  const VertexStructure gaps(40, POSITION_0, _null, UV_0, _null, INT, COLOR_0);
  EXPECT_EQ(gaps.attributes, (std::vector<VertexAttribute>{POSITION_0, UV_0, INT, COLOR_0}));

  const VertexStructure empty(0, _null);
  EXPECT_EQ(empty.attributes, std::vector<VertexAttribute>{_null});

  const VertexStructure padded(64, POSITION_0); // stride beyond the attributes stays as given
  EXPECT_EQ(padded.Stride(), 64u);
  EXPECT_EQ(padded.OffsetOf(POSITION_0), 0);
}

TEST(VertexStructure, EqualityComparesIdsOrderAndStride) {
  const VertexStructure a(28, POSITION_0, COLOR_0);
  EXPECT_TRUE(a == VertexStructure(a));
  EXPECT_FALSE(a == VertexStructure(32, POSITION_0, COLOR_0));
  EXPECT_FALSE(a == VertexStructure(28, COLOR_0, POSITION_0));
  EXPECT_FALSE(a == VertexStructure(28, POSITION_0));
}

TEST(Vertex, ConstructorTakesPositionUvNormal) {
  const Vertex zero;
  EXPECT_EQ(zero.position.x, 0.0f);
  EXPECT_EQ(zero.uv.y, 0.0f);

  const Vertex v(Vector3(1, 2, 3), Vector2(4, 5), Vector3(6, 7, 8));
  float bytes[8];
  std::memcpy(bytes, &v, sizeof v);
  const float expected[8] = {1, 2, 3, 6, 7, 8, 4, 5}; // normal at 12, uv at 24
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], expected[i]) << i;
}

} // namespace
} // namespace zel

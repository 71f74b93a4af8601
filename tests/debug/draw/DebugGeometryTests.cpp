// The geometry of the debug drawing without a device: wire spheres (counts,
// circle planes, the outline's alpha and facing), mesh wireframes (edges,
// offsets, transforms, refused index counts) and the text placement.
#include "Engine/debug/detail/DebugGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zel::Debug::detail {
namespace {

// Each segment is its own pair of vertices, so one circle takes twice the segment count. With the
// fifty segments named below, that is 100 vertices, and four circles give the 400 vertices checked
// next.
constexpr int perCircle = 2 * sphereSegments;

// The two arrays that AppendSphere and AppendWireframe append to. Each index is an absolute
// position in vertices, so anything already queued shifts the new indices.
struct Lines {
  std::vector<LineVertex> vertices;
  std::vector<uint32_t> indices;
};

TEST(DebugSphere, FourCirclesOfFiftySegmentsEachVertexWithItsOwnIndex) {
  Lines lines;
  // Indices must count from the three vertices already present, so the first new index is 3.
  lines.vertices.resize(3); // what earlier calls queued
  const Vector4 colour{0.2f, 0.4f, 0.6f, 0.5f};
  AppendSphere(lines.vertices, lines.indices, Vector3(1, 2, 3), 2, colour, std::nullopt);
  // 3 queued vertices plus 4 circles of 100 gives 403. The indices cover only the 400 new
  // vertices.
  ASSERT_EQ(lines.vertices.size(), 403u);
  ASSERT_EQ(lines.indices.size(), 400u);
  // Each index equals its vertex's absolute position (i + 3), so no vertex is shared between
  // segments.
  for (uint32_t i = 0; i < 400; ++i) EXPECT_EQ(lines.indices[i], i + 3);
  for (size_t i = 3; i < 403; ++i) {
    const LineVertex& v = lines.vertices[i];
    EXPECT_NEAR((v.position - Vector3(1, 2, 3)).Length(), 2.0, 1e-5);
    // The outline is the fourth circle, starting at 3 + 3 * 100 = 303. Its alpha is expected to be
    // 0.15, while the three axis circles keep the given 0.5.
    const bool outline = i >= 3 + 3 * perCircle;
    EXPECT_FLOAT_EQ(v.color.w, outline ? 0.15f : 0.5f);
    // The red channel passes through unchanged for every circle, the outline included.
    EXPECT_EQ(v.color.x, 0.2f);
  }
}

// The coordinate every vertex of circle k keeps: 0 = x (around X), 1 = y, 2 = z.
float Component(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Circle k keeps the centre's coordinate on axis k. For example, every vertex of circle 0 has x =
// 1 because it goes around X.
TEST(DebugSphere, TheFirstThreeCirclesGoAroundXYAndZ) {
  Lines lines;
  AppendSphere(lines.vertices, lines.indices, Vector3(1, 2, 3), 1, Vector4(1, 1, 1, 1), std::nullopt);
  for (int circle = 0; circle < 3; ++circle)
    for (int i = 0; i < perCircle; ++i)
      EXPECT_FLOAT_EQ(Component(lines.vertices[static_cast<size_t>(circle * perCircle + i)].position, circle),
                      Component(Vector3(1, 2, 3), circle))
          << "circle " << circle;
  // Segments join: each one starts where the previous ended, the last ends at the first's start.
  for (int i = 1; i < sphereSegments; ++i)
    EXPECT_EQ(lines.vertices[static_cast<size_t>(2 * i)].position, lines.vertices[static_cast<size_t>(2 * i - 1)].position);
  // Vertex 99, the end of circle 0's last segment, must meet vertex 0. A tolerance is used because
  // both ends come from trigonometry.
  EXPECT_NEAR((lines.vertices[perCircle - 1].position - lines.vertices[0].position).Length(), 0, 1e-5);
}

// The outline circle lies across the line of sight. Without a viewer it falls back to the XY
// plane, so z stays at the centre's value.
TEST(DebugSphere, TheOutlineFacesTheViewer) {
  struct Case {
    const char* name;
    std::optional<Vector3> viewer;
    int keptAxis; // the axis along which the outline circle does not extend
  };
  const Vector3 centre(1, 2, 3);
  for (const Case& c : {Case{"no viewer: XY plane", std::nullopt, 2}, Case{"straight above along +Z", centre + Vector3(0, 0, 10), 2},
                        Case{"along -Z", centre - Vector3(0, 0, 10), 2}, Case{"along +X", centre + Vector3(7, 0, 0), 0},
                        Case{"along +Y", centre + Vector3(0, 5, 0), 1}}) {
    SCOPED_TRACE(c.name);
    Lines lines;
    AppendSphere(lines.vertices, lines.indices, centre, 2, Vector4(1, 1, 1, 1), c.viewer);
    // Nothing was queued before, so the outline starts at vertex 300.
    for (size_t i = 3 * perCircle; i < lines.vertices.size(); ++i) {
      EXPECT_NEAR(Component(lines.vertices[i].position, c.keptAxis), Component(centre, c.keptAxis), 1e-5);
      EXPECT_NEAR((lines.vertices[i].position - centre).Length(), 2.0, 1e-5);
    }
  }
}

// Two triangles, (0, 1, 2) and (2, 3, 0), share the diagonal from vertex 0 to vertex 2.
const std::vector<Vector3> quad = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
const std::vector<uint32_t> quadIndices = {0, 1, 2, 2, 3, 0};

TEST(DebugWireframe, AQuadAtTheIdentityGivesItsSixEdges) {
  Lines lines;
  lines.vertices.resize(2);
  // Zero position, unit scale and zero rotation must give exactly the identity matrix.
  const Matrix3x4 m = WireframeMatrix(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(0, 0, 0));
  EXPECT_EQ(m, Matrix3x4::Identity());
  ASSERT_TRUE(AppendWireframe(lines.vertices, lines.indices, quad, quadIndices, m, Vector4(1, 0, 0, 1)));
  // The 2 queued vertices plus the quad's 4 vertices make 6: each vertex is appended once, not
  // once per edge.
  ASSERT_EQ(lines.vertices.size(), 6u);
  EXPECT_EQ(lines.vertices[2].position, quad[0]);
  EXPECT_EQ(lines.vertices[5].color, Vector4(1, 0, 0, 1));
  // Each triangle gives its three edges offset by 2. The first gives 2-3, 3-4, 4-2 and the second
  // 4-5, 5-2, 2-4, so the shared diagonal appears twice.
  const std::vector<uint32_t> expected = {2, 3, 3, 4, 4, 2, 4, 5, 5, 2, 2, 4};
  EXPECT_EQ(lines.indices, expected);
}

TEST(DebugWireframe, PositionsAreMovedScaledAndRotated) {
  Lines lines;
  const Matrix3x4 m = WireframeMatrix(Vector3(10, 0, 0), Vector3(2, 3, 1), Vector3(0, 0, 90));
  ASSERT_TRUE(AppendWireframe(lines.vertices, lines.indices, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2}, m,
                              Vector4(1, 1, 1, 1)));
  // Scaled first, then turned 90 degrees about Z, then moved.
  EXPECT_NEAR(lines.vertices[0].position.x, 10, 1e-5);
  // (1, 0, 0) is scaled by 2 in x to (2, 0, 0), turned to (0, 2, 0) and moved to (10, 2, 0).
  EXPECT_NEAR(lines.vertices[0].position.y, 2, 1e-5);
  // (0, 1, 0) is scaled by 3 in y to (0, 3, 0), turned to (-3, 0, 0) and moved to (7, 0, 0).
  EXPECT_NEAR(lines.vertices[1].position.x, 7, 1e-5);
  EXPECT_NEAR(lines.vertices[1].position.y, 0, 1e-5);
  // A turn about Z with a z scale of 1 leaves (0, 0, 1) at z = 1.
  EXPECT_NEAR(lines.vertices[2].position.z, 1, 1e-5);
}

// With five indices, the call still appends all four vertices but returns false and adds no edges.
TEST(DebugWireframe, AnIndexCountThatIsNoMultipleOfThreeQueuesVerticesButNoEdges) {
  Lines lines;
  EXPECT_FALSE(AppendWireframe(lines.vertices, lines.indices, quad, {0, 1, 2, 2, 3}, Matrix3x4::Identity(),
                               Vector4(1, 1, 1, 1)));
  EXPECT_EQ(lines.vertices.size(), 4u);
  EXPECT_TRUE(lines.indices.empty());
}

// Index 4 does not exist among four vertices. Only the second triangle is dropped, so the call
// succeeds with the first triangle's 6 indices.
TEST(DebugWireframe, ATriangleNamingAMissingVertexIsLeftOut) {
  Lines lines;
  ASSERT_TRUE(AppendWireframe(lines.vertices, lines.indices, quad, {0, 1, 2, 2, 3, 4}, Matrix3x4::Identity(),
                              Vector4(1, 1, 1, 1)));
  EXPECT_EQ(lines.indices.size(), 6u);
  for (uint32_t index : lines.indices) EXPECT_LT(index, lines.vertices.size());
}

// In the first case the vertex is offset by the screen point: 0.1 + 0.5, 0.2 - 0.25, 0.3 + 0.5.
// Behind the camera (w = -1), y and z are kept and x is pushed far off screen.
TEST(DebugText, VerticesMoveToTheScreenPoint) {
  struct Case {
    const char* name;
    Vector4 screen;
    Vector2 resolution;
    float referenceHeight;
    Vector3 expected; // where the vertex at (0.1, 0.2, 0.3) goes
  };
  for (const Case& c : {Case{"1080 lines at scale 1", {0.5f, -0.25f, 0.5f, 1}, {1920, 1080}, 540, {0.6f, -0.05f, 0.8f}},
                        Case{"540 lines", {0.5f, -0.25f, 0, 1}, {960, 540}, 540, {0.35f, -0.025f, 0.3f}},
                        Case{"behind the camera", {0.5f, 0, 0, -1}, {1920, 1080}, 540, {9999.6f, 0.2f, 0.3f}}}) {
    SCOPED_TRACE(c.name);
    std::vector<FontVertex> vertices(1);
    vertices[0].position = Vector3(0.1f, 0.2f, 0.3f);
    PlaceText(vertices, c.screen, c.resolution, c.referenceHeight);
    // x gets a looser tolerance because values near 9999.6 lose precision in float.
    EXPECT_NEAR(vertices[0].position.x, c.expected.x, 1e-3);
    EXPECT_NEAR(vertices[0].position.y, c.expected.y, 1e-5);
    EXPECT_NEAR(vertices[0].position.z, c.expected.z, 1e-5);
  }
}

} // namespace
} // namespace zel::Debug::detail

// The vertex attribute readers: positions, uvs and normals by family and n,
// per vertex and unrolled by index; the GetAttribute<N> extractor by width,
// with its colour gate and stride check; GetVertices on a custom layout.
#include "Engine/render/Mesh.h"
#include "Engine/render/MeshDefaults.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zel {
namespace {

using test::LogCapture;

// Mesh_Init runs before each test and Mesh_Shutdown after it, so meshDefaults.quad exists for the
// tests.
class AttributeReaders : public test::RenderTest {
protected:
  void SetUp() override {
    RenderTest::SetUp();
    Mesh_Init();
  }
  void TearDown() override {
    Mesh_Shutdown();
    RenderTest::TearDown();
  }
  const Mesh& Quad() { return *meshDefaults.quad; }
};

// Per vertex, the quad gives its four corners. Unrolled, it gives six positions in index order 3,
// 1, 0, 2, 1, 3, making two triangles.
TEST_F(AttributeReaders, PositionsPerVertexAndUnrolledByIndex) {
  const std::vector<Vector3> corners = {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}};
  EXPECT_EQ(Quad().GetPositions(true, 0), corners);
  const std::vector<Vector3> unrolled = {corners[3], corners[1], corners[0], corners[2], corners[1], corners[3]};
  EXPECT_EQ(Quad().GetPositions(false, 0), unrolled);
  EXPECT_EQ(Quad().GetAttribute<POSITION_0>(), corners);
}

// An n of 12 reads the same as n of 0, while n of 1 reads the quad's absent UV_1 and returns
// empty.
TEST_F(AttributeReaders, FamiliesAndOutOfRangeN) {
  const std::vector<Vector2> uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  EXPECT_EQ(Quad().GetUvs(true, 12), uvs) << "n above 9 reads UV_0";
  EXPECT_EQ(Quad().GetUvs(true, 0), uvs);
  EXPECT_TRUE(Quad().GetUvs(true, 1).empty()) << "UV_1 is absent";
  EXPECT_EQ(Quad().GetNormals(true, 0), std::vector<Vector3>(4, Vector3(0, 0, 1)));
  EXPECT_EQ(Quad().GetAttribute<UV_0>(), uvs);
  EXPECT_EQ(Quad().GetAttribute<NORMAL_0>(), std::vector<Vector3>(4, Vector3(0, 0, 1)));
  EXPECT_TRUE(Quad().GetAttribute<COLOR_0>().empty()) << "width 4 needs bit 0x10";
}

// Each vertex is seven floats, 28 bytes: three of position, then four of colour. The extractor
// reads both, but the copy made with false yields no colours.
TEST_F(AttributeReaders, ColoursOfACustomLayoutAndNotOfItsCopy) {
  const float data[2][7] = {{1, 2, 3, 0.1f, 0.2f, 0.3f, 0.4f}, {4, 5, 6, 0.5f, 0.6f, 0.7f, 0.8f}};
  Mesh mesh;
  mesh.SetVertices(static_cast<const void*>(data), 2, VertexStructure(28, POSITION_0, COLOR_0));
  const std::vector<Vector4> colours = {{0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}};
  EXPECT_EQ(mesh.GetAttribute<COLOR_0>(), colours);
  EXPECT_EQ(mesh.GetAttribute<POSITION_0>(), (std::vector<Vector3>{{1, 2, 3}, {4, 5, 6}}));
  Mesh copy(mesh, false);
  EXPECT_TRUE(copy.GetAttribute<COLOR_0>().empty());
}

// The first mesh's stride is too short for COLOR_0, so extraction returns empty and logs the
// stride error. The second mesh keeps no data in system memory, so every reader returns empty and
// logs its own line.
TEST_F(AttributeReaders, StrideErrorAndDataNotKept) {
  LogCapture log;
  Mesh shortStride;
  const float data[4] = {};
  // COLOR_0 ends at byte 28 of a 16-byte vertex.
  shortStride.SetVertices(static_cast<const void*>(data), 1, VertexStructure(16, POSITION_0, COLOR_0));
  EXPECT_TRUE(shortStride.GetAttribute<COLOR_0>().empty());
  EXPECT_TRUE(log.Contains("vertex structure stride error.  quitting to avoid buffer overflow."));

  Mesh stripped;
  stripped.SetKeepDataInSystemMemory(false);
  EXPECT_TRUE(stripped.GetPositions(true, 0).empty());
  EXPECT_TRUE(stripped.GetUvs(true, 0).empty());
  EXPECT_TRUE(stripped.GetNormals(true, 0).empty());
  EXPECT_TRUE(stripped.GetVertices().empty());
  EXPECT_TRUE(stripped.GetAttribute<UV_0>().empty());
  for (const char* line : {"Could not GetPositions from mesh that doesn't keep data in system memory.",
                           "Could not GetUvs from mesh that doesn't keep data in system memory.",
                           "Could not GetNormals from mesh that doesn't keep data in system memory.",
                           "Could not retrieve Vertex Data Array from mesh. not stored in system memory.",
                           "Cannot extract vertex attribute.  Mesh doesn't keep data in system memory."})
    EXPECT_TRUE(log.Contains(line)) << line;
}

// GetVertices on a layout of COLOR_0 alone throws a runtime_error with the message checked below
// instead of returning.
TEST_F(AttributeReaders, GetVerticesOfACustomLayoutIsFatal) {
  LogCapture log;
  Mesh mesh;
  const float data[4] = {};
  mesh.SetVertices(static_cast<const void*>(data), 1, VertexStructure(16, COLOR_0));
  try {
    mesh.GetVertices();
    ADD_FAILURE() << "no fatal error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "tried to Mesh.GetVertices() customVert -> defVert");
  }
}

} // namespace
} // namespace zel

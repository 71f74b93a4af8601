// Meshes without a device: setters and flags, upload through the recording
// GPU, the index check, bounds, copies and assignment, Clear, the built-in
// quad and box.
#include "Engine/render/Mesh.h"
#include "Engine/render/MeshDefaults.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace zel {
namespace {

using test::LogCapture;

class MeshTest : public test::RenderTest {
protected:
  static uint8_t* QuadBytes() {
    const Vertex v[4] = {{{-0.5f, 0.5f, 0}, {0, 1}, {0, 0, 1}},
                         {{0.5f, 0.5f, 0}, {1, 1}, {0, 0, 1}},
                         {{0.5f, -0.5f, 0}, {1, 0}, {0, 0, 1}},
                         {{-0.5f, -0.5f, 0}, {0, 0}, {0, 0, 1}}};
    auto* bytes = new uint8_t[sizeof v];
    std::memcpy(bytes, v, sizeof v);
    return bytes;
  }
  static unsigned* QuadIndices() { return new unsigned[6]{3, 1, 0, 2, 1, 3}; }

  // A filled and applied quad.
  static void FillQuad(Mesh& mesh) { mesh.SetData(QuadBytes(), 4, 32, QuadIndices(), 6, nullptr); }
};

std::string FatalMessage(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(no fatal error)";
}

TEST_F(MeshTest, NewMeshIsEmptyCleanKeepsDataAndUsesTheDefaultLayout) {
  Mesh mesh;
  EXPECT_TRUE(mesh.IsEmpty());
  EXPECT_FALSE(mesh.VerticesDirty());
  EXPECT_FALSE(mesh.IndicesDirty());
  EXPECT_TRUE(mesh.KeepsDataInSystemMemory());
  EXPECT_FALSE(mesh.HasCustomVertexStructure());
  EXPECT_EQ(mesh.GetStride(), 0);
  EXPECT_EQ(mesh.GetFlags(), Mesh::EmptyBit);
  EXPECT_TRUE(mesh.vertexBuffer.IsNull());
  EXPECT_EQ(mesh.bounds.type, BoundsType::Sphere);
}

// A count of 0 is refused before anything is copied or taken over: the mesh
// keeps what it had, and data handed over stays with the caller.
TEST_F(MeshTest, SettersWithZeroCountsStopWithTheirVariantsMessage) {
  const Vertex v[1];
  const unsigned i[1] = {0};
  const auto handed = std::make_unique<uint8_t[]>(4);
  const auto handedIndices = std::make_unique<unsigned[]>(1);
  struct Case {
    const char* name;
    std::function<void(Mesh&)> call;
    const char* message;
  } cases[] = {
      {"take over", [&](Mesh& m) { m.SetVertices(handed.get(), 0, 32, nullptr); },
       "Vertices count of 0 not acceptable."},
      {"copy with layout", [&](Mesh& m) { m.SetVertices(static_cast<const void*>(v), 0, DefaultVertexStructure); },
       "Vertices count of 0 while vertex data is not nullptr not acceptable."},
      {"take over with layout",
       [&](Mesh& m) { m.SetVertices(static_cast<void*>(handed.get()), 0, DefaultVertexStructure); },
       "Vertices count of 0 while vertex data is not nullptr not acceptable."},
      {"Vertex array of 0", [&](Mesh& m) { m.SetVertices(v, 0u); }, "Vertices count of 0 not acceptable."},
      {"null Vertex array of 0", [](Mesh& m) { m.SetVertices(static_cast<const Vertex*>(nullptr), 0u); },
       "Vertices count of 0 not acceptable."},
      {"copied indices of 0", [&](Mesh& m) { m.SetIndices(i, 0u); }, "Indices count of 0 not acceptable."},
      {"taken indices of 0", [&](Mesh& m) { m.SetIndices(static_cast<unsigned*>(handedIndices.get()), 0u); },
       "Indices count of 0 not acceptable."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Mesh mesh;
    FillQuad(mesh);
    EXPECT_EQ(FatalMessage([&] { c.call(mesh); }), c.message);
    EXPECT_EQ(mesh.GetVertexCount(), 4);
    EXPECT_EQ(mesh.GetIndexCount(), 6u);
  }
}

TEST_F(MeshTest, SetterFlagTable) {
  const Vertex v[2];
  VertexStructure own(16, VEC4);
  Mesh mesh;
  mesh.SetVertices(v, 2u);
  EXPECT_TRUE(mesh.VerticesDirty());
  EXPECT_FALSE(mesh.IndicesDirty());
  EXPECT_EQ(mesh.GetStride(), 32);
  EXPECT_FALSE(mesh.CustomVertexStructureFlag());

  // Copying with a layout of its own: bit 0x10 set, own copy of the layout.
  const float data[8] = {};
  mesh.SetVertices(static_cast<const void*>(data), 2, own);
  EXPECT_TRUE(mesh.CustomVertexStructureFlag());
  EXPECT_TRUE(mesh.HasCustomVertexStructure());
  EXPECT_NE(mesh.GetVertexStructure(), &own);
  EXPECT_EQ(mesh.GetStride(), 16);

  // Copying with the default layout: a copy of it, bit clear, the pointer test disagrees.
  mesh.SetVertices(static_cast<const void*>(v), 2, DefaultVertexStructure);
  EXPECT_FALSE(mesh.CustomVertexStructureFlag());
  EXPECT_TRUE(mesh.HasCustomVertexStructure());

  // Taking over with a layout by reference: bit always set.
  mesh.SetVertices(static_cast<void*>(new uint8_t[64]), 2, DefaultVertexStructure);
  EXPECT_TRUE(mesh.CustomVertexStructureFlag());

  // No data: cleared, default layout, empty set by the taking-over variant only.
  mesh.SetEmpty(false);
  mesh.SetVertices(static_cast<const void*>(nullptr), 0, own);
  EXPECT_FALSE(mesh.CustomVertexStructureFlag());
  EXPECT_FALSE(mesh.HasCustomVertexStructure());
  EXPECT_FALSE(mesh.IsEmpty());
  mesh.SetVertices(static_cast<void*>(nullptr), 0, own);
  EXPECT_TRUE(mesh.IsEmpty());
  EXPECT_EQ(mesh.GetVertexCount(), 0);

  // Null data with count 0 through the first variant clears without error.
  mesh.SetVertices(nullptr, 0, 32, nullptr);
  EXPECT_EQ(mesh.GetVertexData(), nullptr);

  unsigned* indices = new unsigned[3]{0, 1, 0};
  mesh.SetIndices(indices, 3u);
  EXPECT_EQ(indices, nullptr) << "the reference variant empties the caller's pointer";
  EXPECT_TRUE(mesh.IndicesDirty());
  EXPECT_EQ(mesh.GetIndexCount(), 3u);
}

TEST_F(MeshTest, ApplyUploadsWhatIsDirtyAndSetsTheEmptyFlag) {
  Mesh mesh;
  const Vertex v[3];
  mesh.SetVertices(v, 3u);
  mesh.Apply(false);
  EXPECT_FALSE(mesh.vertexBuffer.IsNull());
  EXPECT_TRUE(mesh.indexBuffer.IsNull());
  EXPECT_TRUE(mesh.IsEmpty()) << "vertices without indices are never drawn";
  ASSERT_EQ(gpu.created.size(), 1u);
  EXPECT_EQ(gpu.created[0].size, 96u);
  EXPECT_EQ(gpu.created[0].type, BufferType::Vertex);

  const unsigned indices[3] = {0, 1, 2};
  mesh.SetIndices(indices, 3u);
  mesh.Apply(false);
  EXPECT_FALSE(mesh.IsEmpty());
  EXPECT_FALSE(mesh.VerticesDirty());
  EXPECT_FALSE(mesh.IndicesDirty());
  ASSERT_EQ(gpu.created.size(), 2u) << "clean vertices are not uploaded again";
  EXPECT_EQ(gpu.created[1].size, 12u);
  EXPECT_EQ(gpu.created[1].type, BufferType::Index);
}

TEST_F(MeshTest, IndicesPastTheVerticesAreRefusedBeforeUpload) {
  LogCapture log;
  Mesh mesh;
  const Vertex v[3];
  const unsigned bad[3] = {0, 1, 3};
  mesh.SetVertices(v, 3u);
  mesh.SetIndices(bad, 3u);
  mesh.Apply(true);
  EXPECT_TRUE(log.Contains("Mesh index 2 is 3, past the last of its 3 vertices; the mesh was not uploaded."));
  EXPECT_TRUE(mesh.indexBuffer.IsNull());
  EXPECT_TRUE(mesh.IsEmpty());
  EXPECT_TRUE(mesh.IndicesDirty()) << "tried again at the next Apply";

  // Mending the vertices makes the indices acceptable without setting them again.
  const Vertex four[4];
  mesh.SetVertices(four, 4u);
  mesh.Apply(true);
  EXPECT_FALSE(mesh.indexBuffer.IsNull());
  EXPECT_FALSE(mesh.IsEmpty());
}

TEST_F(MeshTest, BoundsOfTheQuad) {
  Mesh mesh;
  FillQuad(mesh);
  EXPECT_FLOAT_EQ(mesh.bounds.size.x, 1);
  EXPECT_FLOAT_EQ(mesh.bounds.size.y, 1);
  EXPECT_FLOAT_EQ(mesh.bounds.size.z, 0);
  EXPECT_FLOAT_EQ(mesh.bounds.center.x, 0);
  EXPECT_FLOAT_EQ(mesh.bounds.center.y, 0);
  EXPECT_FLOAT_EQ(mesh.bounds.radius, std::sqrt(0.5f));
}

TEST_F(MeshTest, BoundsNeedKeptDataAndAPosition) {
  LogCapture log;
  Mesh mesh;
  mesh.SetKeepDataInSystemMemory(false);
  FillQuad(mesh); // Apply(true) computes the bounds before the data goes
  EXPECT_FLOAT_EQ(mesh.bounds.size.x, 1);
  EXPECT_EQ(mesh.GetVertexData(), nullptr);
  EXPECT_EQ(mesh.GetVertexCount(), 4) << "counts stay so the mesh can still be drawn";
  EXPECT_FALSE(mesh.IsEmpty());
  mesh.bounds.size = Vector3(7, 7, 7);
  mesh.CalculateBounds();
  EXPECT_TRUE(log.Contains("Could not calculate bounds on mesh that doesn't keep data in system memory."));
  EXPECT_FLOAT_EQ(mesh.bounds.size.x, 7);

  Mesh noPosition;
  const float colours[8] = {1, 1, 1, 1, 0, 0, 0, 1};
  noPosition.SetVertices(static_cast<const void*>(colours), 2, VertexStructure(16, COLOR_0));
  noPosition.bounds.radius = 3;
  noPosition.Apply(true);
  EXPECT_TRUE(log.Contains("Couldn't calculate bounds of custom vertex structure (no POSITION_0)."));
  EXPECT_FLOAT_EQ(noPosition.bounds.radius, 3);
  EXPECT_FALSE(noPosition.vertexBuffer.IsNull());
}

TEST_F(MeshTest, CopiesWithAndWithoutKeptData) {
  LogCapture log;
  Mesh source;
  FillQuad(source);
  Mesh copy(source, true);
  EXPECT_EQ(copy.GetVertexCount(), 4);
  EXPECT_EQ(copy.GetIndexCount(), 6u);
  EXPECT_NE(copy.GetVertexData(), source.GetVertexData());
  EXPECT_EQ(std::memcmp(copy.GetVertexData(), source.GetVertexData(), 128), 0);
  EXPECT_FALSE(copy.vertexBuffer.IsNull());
  EXPECT_NE(copy.vertexBuffer, source.vertexBuffer);
  EXPECT_FLOAT_EQ(copy.bounds.radius, source.bounds.radius);

  Mesh unapplied(source, false);
  EXPECT_TRUE(unapplied.vertexBuffer.IsNull());
  EXPECT_FALSE(unapplied.IsEmpty());

  Mesh stripped;
  stripped.SetKeepDataInSystemMemory(false);
  FillQuad(stripped);
  Mesh fromStripped(stripped, true);
  EXPECT_TRUE(log.Contains("Could not use copy constructor with mesh that doesn't keep mesh data in system memory."));
  EXPECT_TRUE(fromStripped.IsEmpty());
  EXPECT_EQ(fromStripped.GetVertexCount(), 0);

  // Assignment from a stripped mesh empties the CPU data but keeps buffers and counts.
  Mesh target;
  FillQuad(target);
  target = stripped;
  EXPECT_TRUE(log.Contains("Could not use operator= with mesh that doesn't keep data in system memory."));
  EXPECT_EQ(target.GetVertexData(), nullptr);
  EXPECT_EQ(target.GetVertexCount(), 4);
  EXPECT_FALSE(target.vertexBuffer.IsNull());
  EXPECT_TRUE(target.IsEmpty());

  Mesh assigned;
  assigned = source;
  EXPECT_FALSE(assigned.IsEmpty());
  EXPECT_FALSE(assigned.indexBuffer.IsNull());
  EXPECT_FLOAT_EQ(assigned.bounds.size.x, 1);
}

TEST_F(MeshTest, ACopyOwnsItsOwnLayout) {
  const float data[2 * 7] = {};
  VertexStructure layout(28, POSITION_0, COLOR_0);
  auto* source = new Mesh();
  source->SetVertices(static_cast<const void*>(data), 2, layout);
  Mesh copy(*source, false);
  ASSERT_TRUE(copy.HasCustomVertexStructure());
  EXPECT_FALSE(copy.CustomVertexStructureFlag()) << "a copy has bit 0x10 clear";
  EXPECT_NE(copy.GetVertexStructure(), source->GetVertexStructure());
  delete source;
  EXPECT_EQ(*copy.GetVertexStructure(), layout);
}

TEST_F(MeshTest, ClearFreesBothBuffersAndAFillBuildsNewOnes) {
  Mesh mesh;
  FillQuad(mesh);
  mesh.Clear();
  EXPECT_TRUE(mesh.vertexBuffer.IsNull());
  EXPECT_TRUE(mesh.indexBuffer.IsNull());
  EXPECT_TRUE(mesh.IsEmpty());
  Flush();
  EXPECT_EQ(gpu.released.size(), 2u);
  FillQuad(mesh);
  EXPECT_FALSE(mesh.vertexBuffer.IsNull());
  EXPECT_FALSE(mesh.IsEmpty());
}

TEST_F(MeshTest, BuiltInQuadAndBox) {
  Mesh_Init();
  const Mesh& quad = *meshDefaults.quad;
  EXPECT_FALSE(quad.IsEmpty());
  EXPECT_EQ(quad.GetVertexCount(), 4);
  EXPECT_EQ(quad.GetIndexCount(), 6u);
  EXPECT_FALSE(quad.vertexBuffer.IsNull());
  EXPECT_FALSE(quad.indexBuffer.IsNull());
  EXPECT_FLOAT_EQ(quad.bounds.size.x, 1);
  EXPECT_FLOAT_EQ(quad.bounds.size.z, 0);
  EXPECT_EQ(meshDefaults.box->GetIndexCount(), 36u);
  EXPECT_FLOAT_EQ(meshDefaults.box->bounds.size.z, 1);

  sptr<Mesh*> own = Mesh::CreateQuad(true);
  EXPECT_NE(own.Get(), meshDefaults.quad.Get());
  EXPECT_EQ(std::memcmp(own->GetVertexData(), quad.GetVertexData(), 128), 0);
  EXPECT_NE(own->vertexBuffer, quad.vertexBuffer);
  EXPECT_FALSE(own->indexBuffer.IsNull());
  EXPECT_TRUE(Mesh::CreateQuad(false)->vertexBuffer.IsNull());

  const std::vector<Vertex> vertices = quad.GetVertices();
  ASSERT_EQ(vertices.size(), 4u);
  EXPECT_EQ(vertices[2].position, Vector3(0.5f, -0.5f, 0));
  EXPECT_EQ(vertices[2].uv, Vector2(1, 0));
  EXPECT_EQ(vertices[2].normal, Vector3(0, 0, 1));

  Mesh_Shutdown();
  EXPECT_EQ(meshDefaults.quad, nullptr);
  EXPECT_FALSE(own->IsEmpty()) << "quads made earlier are independent copies";
}

} // namespace
} // namespace zel

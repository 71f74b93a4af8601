// Mesh conversion without a device: CalcIndices merging byte-equal vertices
// (the quad, separate texture coordinates, no index list, positions beyond
// the octree's first box, refused layouts and indices) and ToVertexStructure
// (missing attributes zeroed, reordered attributes, an equal layout, no data).
#include "Engine/render/Mesh.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace zel {
namespace {

using test::LogCapture;

const Vertex quadVertices[4] = {{{-0.5f, 0.5f, 0}, {0, 1}, {0, 0, 1}},
                                {{0.5f, 0.5f, 0}, {1, 1}, {0, 0, 1}},
                                {{0.5f, -0.5f, 0}, {1, 0}, {0, 0, 1}},
                                {{-0.5f, -0.5f, 0}, {0, 0}, {0, 0, 1}}};

struct Calculated {
  bool ok = false;
  std::unique_ptr<uint8_t[]> vertices;
  uint64_t vertexCount = 0;
  std::unique_ptr<uint32_t[]> indices;
  uint64_t indexCount = 0;
};

Calculated Calc(const void* vertices, uint64_t vertexCount, const uint32_t* indices, uint64_t indexCount,
                const VertexStructure* structure = nullptr) {
  Calculated c;
  uint8_t* v = nullptr;
  uint32_t* i = nullptr;
  c.ok = Mesh::CalcIndices(vertices, vertexCount, indices, indexCount, structure, v, c.vertexCount, i, c.indexCount);
  c.vertices.reset(v);
  c.indices.reset(i);
  return c;
}

std::vector<uint32_t> IndicesOf(const Calculated& c) { return {c.indices.get(), c.indices.get() + c.indexCount}; }

class MeshConversion : public test::RenderTest {
protected:
  LogCapture log;
};

TEST_F(MeshConversion, CalcIndicesOnTheQuadKeepsFourVerticesInOrderOfFirstUse) {
  const uint32_t indices[6] = {3, 1, 0, 2, 1, 3};
  const Calculated c = Calc(quadVertices, 4, indices, 6);
  ASSERT_TRUE(c.ok);
  ASSERT_EQ(c.vertexCount, 4u);
  EXPECT_EQ(IndicesOf(c), (std::vector<uint32_t>{0, 1, 2, 3, 1, 0}));
  const int order[4] = {3, 1, 0, 2};
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(std::memcmp(c.vertices.get() + k * 32, &quadVertices[order[k]], 32), 0) << k;
}

TEST_F(MeshConversion, CalcIndicesMergesOnlyVerticesEqualInEveryByte) {
  const Vertex stream[4] = {{{1, 2, 3}, {0, 0}, {0, 0, 1}},
                            {{1, 2, 3}, {1, 0}, {0, 0, 1}}, // same position, other uv
                            {{1, 2, 3}, {0, 0}, {0, 0, 1}}, // equal to the first
                            {{1, 2, 3}, {1, 0}, {0, 0, 1}}};
  // Without an index list every vertex is visited in order and n is the vertex count.
  const Calculated c = Calc(stream, 4, nullptr, 0);
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.vertexCount, 2u);
  EXPECT_EQ(IndicesOf(c), (std::vector<uint32_t>{0, 1, 0, 1}));
}

TEST_F(MeshConversion, CalcIndicesMergesPositionsFarOutsideTheFirstOctreeBox) {
  std::vector<Vertex> stream;
  for (float x : {-5000.0f, 250.0f, 1e6f, 250.0f, -5000.0f, 1e6f})
    stream.push_back({{x, -x, 3 * x}, {0, 0}, {0, 1, 0}});
  const Calculated c = Calc(stream.data(), stream.size(), nullptr, 0);
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.vertexCount, 3u);
  EXPECT_EQ(IndicesOf(c), (std::vector<uint32_t>{0, 1, 2, 1, 0, 2}));
}

TEST_F(MeshConversion, CalcIndicesRefusesALayoutWithoutRoomForAPositionAndLeavesTheOutputs) {
  const VertexStructure uvOnly(8, UV_0);
  const float data[4] = {0, 0, 1, 1};
  uint8_t* vertices = reinterpret_cast<uint8_t*>(0x1);
  uint32_t* indices = reinterpret_cast<uint32_t*>(0x2);
  uint64_t vertexCount = 77, indexCount = 88;
  EXPECT_FALSE(Mesh::CalcIndices(data, 2, nullptr, 0, &uvOnly, vertices, vertexCount, indices, indexCount));
  EXPECT_TRUE(log.Contains("Mesh::CalcIndices() requires the vertex structure stride to be at least 12 bytes."));
  EXPECT_EQ(vertices, reinterpret_cast<uint8_t*>(0x1));
  EXPECT_EQ(indices, reinterpret_cast<uint32_t*>(0x2));
  EXPECT_EQ(vertexCount, 77u);
  EXPECT_EQ(indexCount, 88u);
}

TEST_F(MeshConversion, CalcIndicesRefusesAnIndexPastTheVertices) {
  const uint32_t indices[3] = {0, 1, 4};
  const Calculated c = Calc(quadVertices, 4, indices, 3);
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.vertices, nullptr);
  EXPECT_TRUE(log.Contains("Mesh::CalcIndices() index 2 is 4, past the last of its 4 vertices.")) << log.Text();
}

TEST_F(MeshConversion, CalcIndicesFindsThePositionWhereTheLayoutPutsIt) {
  // Colour first, position after it: vertices equal in position but not in colour stay apart.
  const VertexStructure layout(28, COLOR_0, POSITION_0);
  const float data[3][7] = {{1, 0, 0, 1, 5, 5, 5}, {0, 1, 0, 1, 5, 5, 5}, {1, 0, 0, 1, 5, 5, 5}};
  const Calculated c = Calc(data, 3, nullptr, 0, &layout);
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.vertexCount, 2u);
  EXPECT_EQ(IndicesOf(c), (std::vector<uint32_t>{0, 1, 0}));
}

class ToVertexStructure : public MeshConversion {
protected:
  void SetUp() override {
    MeshConversion::SetUp();
    source.SetVertices(quadVertices, 4);
    const unsigned indices[6] = {3, 1, 0, 2, 1, 3};
    source.SetIndices(indices, 6u);
  }
  Mesh source;
};

TEST_F(ToVertexStructure, MissingAttributesAreZeroedAndTheResultIsUnindexed) {
  const VertexStructure target(28, POSITION_0, COLOR_0);
  const sptr<Mesh*> result = source.ToVertexStructure(target);
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(log.Contains("Mesh::ToVertexStructure() is currently very unsafe due to VertexStructure.Stride() "
                           "being untrustworthy because padding exists"));
  ASSERT_EQ(result->GetVertexCount(), 6);
  ASSERT_EQ(result->GetIndexCount(), 6u);
  EXPECT_EQ(result->GetStride(), 28);
  EXPECT_TRUE(*result->GetVertexStructure() == target);
  EXPECT_TRUE(result->CustomVertexStructureFlag());
  EXPECT_TRUE(result->VerticesDirty()); // not applied
  const unsigned order[6] = {3, 1, 0, 2, 1, 3};
  for (unsigned n = 0; n < 6; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(result->GetIndexData()[n], n);
    const uint8_t* vertex = result->GetVertexData() + n * 28;
    EXPECT_EQ(std::memcmp(vertex, &quadVertices[order[n]].position, 12), 0);
    const std::vector<uint8_t> zeros(16, 0);
    EXPECT_EQ(std::memcmp(vertex + 12, zeros.data(), 16), 0);
  }
}

TEST_F(ToVertexStructure, ReorderedAttributesAreReadAndWrittenAtTheirOwnOffsets) {
  const VertexStructure target(20, UV_0, POSITION_0);
  const sptr<Mesh*> result = source.ToVertexStructure(target);
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->GetVertexCount(), 6);
  const uint8_t* first = result->GetVertexData(); // source vertex 3
  EXPECT_EQ(std::memcmp(first, &quadVertices[3].uv, 8), 0);
  EXPECT_EQ(std::memcmp(first + 8, &quadVertices[3].position, 12), 0);
}

TEST_F(ToVertexStructure, AnEqualLayoutGivesAnAppliedCopy) {
  const sptr<Mesh*> result = source.ToVertexStructure(DefaultVertexStructure);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->GetVertexCount(), 4);
  EXPECT_EQ(result->GetIndexCount(), 6u);
  EXPECT_FALSE(result->VerticesDirty());
  EXPECT_FALSE(result->vertexBuffer.IsNull());
}

TEST_F(ToVertexStructure, AMeshWithoutIndicesGivesAnEmptyMeshOfTheTargetLayout) {
  Mesh bare;
  bare.SetVertices(quadVertices, 4);
  const VertexStructure target(28, POSITION_0, COLOR_0);
  const sptr<Mesh*> result = bare.ToVertexStructure(target);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->GetVertexCount(), 0);
  EXPECT_EQ(result->GetVertexData(), nullptr);
  EXPECT_TRUE(result->HasCustomVertexStructure());
  EXPECT_TRUE(*result->GetVertexStructure() == target);
  EXPECT_EQ(result->GetStride(), 28);
}

TEST_F(ToVertexStructure, RefusesMeshesWithoutDataOrWithIndicesPastTheVertices) {
  Mesh applied;
  applied.SetKeepDataInSystemMemory(false);
  EXPECT_EQ(applied.ToVertexStructure(VertexStructure(12, POSITION_0)), nullptr);
  EXPECT_TRUE(log.Contains("Could not Mesh::ToVertexStructure, target mesh does not keep data in system memory."));

  const unsigned past[3] = {0, 1, 9};
  source.SetIndices(past, 3u);
  EXPECT_EQ(source.ToVertexStructure(VertexStructure(12, POSITION_0)), nullptr);
  EXPECT_TRUE(log.Contains("Mesh::ToVertexStructure() index 2 is 9, past the last of its 4 vertices.")) << log.Text();
}

} // namespace
} // namespace zel

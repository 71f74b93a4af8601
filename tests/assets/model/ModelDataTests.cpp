// The "Z3D" format: the writer's layout and index width, round trips through
// the writer and the reader, empty mesh records, positions, the magic test,
// and corrupt data refused with an empty model.
#include "Engine/assets/model/ModelData.h"
#include "Engine/core/ByteWriter.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace zel::test {
namespace {

std::string LE32(uint32_t v) {
  return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
}

// A mesh of vertexCount distinct vertices (every byte set) and the indices k mod vertexCount.
void Fill(ModelMeshData& mesh, uint32_t vertexCount, uint32_t indexCount) {
  mesh.vertexCount = vertexCount;
  mesh.indexCount = indexCount;
  mesh.vertices = new uint8_t[uint64_t(vertexCount) * modelVertexBytes];
  for (uint64_t b = 0; b < uint64_t(vertexCount) * modelVertexBytes; ++b)
    mesh.vertices[b] = uint8_t(b * 13 + 7);
  mesh.indices = new uint32_t[indexCount];
  for (uint32_t k = 0; k < indexCount; ++k)
    mesh.indices[k] = k % vertexCount;
}

std::string Write(const ModelData& model) {
  BinaryWriter writer(uint64_t(64));
  WriteModelData(writer, model, modelSeekNone);
  return std::string(reinterpret_cast<const char*>(writer.Data()), writer.Size());
}

ModelData Read(const std::string& bytes) {
  std::istringstream stream(bytes);
  return ReadModelData(stream, modelSeekNone, bytes.size(), "m");
}

void ExpectSameMesh(const ModelMeshData& a, const ModelMeshData& b) {
  ASSERT_EQ(a.indexCount, b.indexCount);
  ASSERT_EQ(a.vertexCount, b.vertexCount);
  EXPECT_EQ(a.vertices == nullptr, b.vertices == nullptr);
  if (a.indexCount == 0) return;
  EXPECT_EQ(std::memcmp(a.indices, b.indices, uint64_t(a.indexCount) * 4), 0);
  EXPECT_EQ(std::memcmp(a.vertices, b.vertices, uint64_t(a.vertexCount) * modelVertexBytes), 0);
}

class ModelDataFormat : public ::testing::Test {
protected:
  ModelDataFormat() { BecomeMainThread(); }
  LogCapture log;
};

TEST_F(ModelDataFormat, OneMeshOfThreeIndicesIsWrittenWithSixteenBitIndices) {
  ModelData model;
  model.Allocate(1);
  Fill(model.meshes[0], 3, 3);
  const std::string bytes = Write(model);
  ASSERT_EQ(bytes.size(), 8u + 4 + 1 + 4 + 4 + 3 * 2 + 3 * 32);
  EXPECT_EQ(bytes.substr(0, 8), std::string("Z3D\0\0\0\0\0", 8));
  EXPECT_EQ(bytes.substr(8, 4), LE32(1));
  EXPECT_EQ(bytes[12], 0); // wideIndices
  EXPECT_EQ(bytes.substr(13, 4), LE32(3));
  EXPECT_EQ(bytes.substr(17, 4), LE32(3));
  EXPECT_EQ(bytes.substr(21, 6), std::string("\0\0\1\0\2\0", 6));
}

TEST_F(ModelDataFormat, IndexWidthFollowsTheIndexCountAcrossTheSixteenBitBoundary) {
  const struct {
    uint32_t indexCount;
    char wide;
    uint64_t indexBytes;
  } cases[] = {{65535, 0, 65535 * 2}, {65536, 1, 65536 * 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.indexCount);
    ModelData model;
    model.Allocate(1);
    Fill(model.meshes[0], 3, c.indexCount);
    const std::string bytes = Write(model);
    EXPECT_EQ(bytes[12], c.wide);
    EXPECT_EQ(bytes.size(), 12 + 9 + c.indexBytes + 3 * 32);
    const ModelData back = Read(bytes);
    ASSERT_EQ(back.meshCount, 1u);
    ExpectSameMesh(back.meshes[0], model.meshes[0]);
  }
}

TEST_F(ModelDataFormat, ASmallMeshWithAnIndexPastSixteenBitsIsStoredWideInsteadOfCut) {
  ModelData model;
  model.Allocate(1);
  Fill(model.meshes[0], 70000, 3);
  model.meshes[0].indices[1] = 69999;
  const std::string bytes = Write(model);
  EXPECT_EQ(bytes[12], 1);
  const ModelData back = Read(bytes);
  ASSERT_EQ(back.meshCount, 1u);
  ExpectSameMesh(back.meshes[0], model.meshes[0]);
}

TEST_F(ModelDataFormat, RoundTripKeepsCountsIndicesAndVertexBytesOfEveryMesh) {
  ModelData model;
  model.Allocate(4);
  Fill(model.meshes[0], 4, 6);
  // meshes[1] stays empty
  Fill(model.meshes[2], 70000, 70002); // indices past 16 bits
  Fill(model.meshes[3], 1, 3);
  const ModelData back = Read(Write(model));
  ASSERT_EQ(back.meshCount, 4u);
  for (uint32_t m = 0; m < 4; ++m) {
    SCOPED_TRACE(m);
    ExpectSameMesh(back.meshes[m], model.meshes[m]);
  }
  EXPECT_EQ(back.meshes[1].vertices, nullptr);
  EXPECT_EQ(back.meshes[1].indices, nullptr);
  EXPECT_EQ(log.Text(), "");
}

TEST_F(ModelDataFormat, AnEmptyMeshRecordIsFiveBytesAndTheNextRecordFollowsIt) {
  ModelData model;
  model.Allocate(2);
  Fill(model.meshes[1], 3, 3);
  const std::string bytes = Write(model);
  EXPECT_EQ(bytes.substr(12, 5), std::string(5, '\0'));
  EXPECT_EQ(bytes[17], 0);
  EXPECT_EQ(bytes.substr(18, 4), LE32(3));
  const ModelData back = Read(bytes);
  ASSERT_EQ(back.meshCount, 2u);
  EXPECT_EQ(back.meshes[0].indexCount, 0u);
  ExpectSameMesh(back.meshes[1], model.meshes[1]);
}

TEST_F(ModelDataFormat, WriterAndReaderSeekToAGivenPosition) {
  ModelData model;
  model.Allocate(1);
  Fill(model.meshes[0], 2, 3);
  BinaryWriter writer(uint64_t(16));
  WriteModelData(writer, model, 100);
  std::string bytes(reinterpret_cast<const char*>(writer.Data()), writer.Size());
  ASSERT_EQ(bytes.substr(100, 3), "Z3D");
  std::istringstream stream(bytes);
  const ModelData back = ReadModelData(stream, 100, bytes.size() - 100, "m");
  ASSERT_EQ(back.meshCount, 1u);
  ExpectSameMesh(back.meshes[0], model.meshes[0]);
}

TEST_F(ModelDataFormat, TheFourthHeaderByteAndTheUnusedFieldAreIgnored) {
  ModelData model;
  model.Allocate(1);
  Fill(model.meshes[0], 3, 3);
  std::string bytes = Write(model);
  bytes[3] = 'x';
  bytes.replace(4, 4, LE32(0xDEADBEEF));
  EXPECT_TRUE(IsEngineModelData(bytes.data(), bytes.size()));
  const ModelData back = Read(bytes);
  ASSERT_EQ(back.meshCount, 1u);
  ExpectSameMesh(back.meshes[0], model.meshes[0]);
  EXPECT_FALSE(IsEngineModelData("Z3", 2));
  EXPECT_FALSE(IsEngineModelData("Kaydara FBX Binary", 18));
}

TEST_F(ModelDataFormat, CorruptDataGivesAnEmptyModelAndNamesTheFault) {
  const std::string header = std::string("Z3D\0\0\0\0\0", 8);
  const std::string vertex(32, '\x11');
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"no data", "", "the data ends inside the header."},
      {"header without a mesh count", header, "the data ends inside the header."},
      {"mesh count past the data", header + LE32(0xFFFFFFFF) + std::string(10, '\0'),
       "its mesh count does not fit the data."},
      {"record cut short", header + LE32(1) + '\0' + LE32(2) + std::string(2, '\0'),
       "a mesh record runs past the end of the data."},
      {"index count past the data", header + LE32(1) + '\1' + LE32(0x40000000) + LE32(1) + std::string(8, '\0'),
       "a mesh record runs past the end of the data."},
      {"vertex count past the data", header + LE32(1) + '\0' + LE32(3) + LE32(0x7FFFFFFF) + std::string(6, '\0'),
       "a mesh record runs past the end of the data."},
      {"index past the vertices", header + LE32(1) + '\0' + LE32(3) + LE32(1) + std::string("\0\0\0\0\1\0", 6) + vertex,
       "an index is past its mesh's vertices."},
      {"indices but no vertices", header + LE32(1) + '\0' + LE32(1) + LE32(0) + std::string(2, '\0'),
       "an index is past its mesh's vertices."},
      {"second mesh missing", header + LE32(2) + '\0' + LE32(1) + LE32(1) + std::string(2, '\0') + vertex,
       "a mesh record runs past the end of the data."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    const ModelData model = Read(c.bytes);
    EXPECT_EQ(model.meshCount, 0u);
    EXPECT_EQ(model.meshes, nullptr);
    EXPECT_NE(log.Text().find(std::string("Model 'm' could not be read: ") + c.reason), std::string::npos)
        << log.Text();
  }
}

TEST_F(ModelDataFormat, TheReaderStopsAtTheGivenSizeEvenWhenTheStreamGoesOn) {
  ModelData model;
  model.Allocate(1);
  Fill(model.meshes[0], 3, 3);
  const std::string bytes = Write(model);
  std::istringstream stream(bytes + "more bytes of the next entry");
  EXPECT_EQ(ReadModelData(stream, modelSeekNone, bytes.size() - 1, "m").meshCount, 0u);
  EXPECT_TRUE(log.Contains("Model 'm' could not be read: a mesh record runs past the end of the data."));
}

TEST_F(ModelDataFormat, MovingHandsTheMeshesOverAndTakenArraysAreNotFreed) {
  ModelData model;
  model.Allocate(1);
  Fill(model.meshes[0], 3, 3);
  ModelData other(std::move(model));
  EXPECT_EQ(model.meshCount, 0u);
  EXPECT_EQ(model.meshes, nullptr);
  ASSERT_EQ(other.meshCount, 1u);
  ModelData& alias = other;
  other = std::move(alias); // assigning to itself changes nothing
  ASSERT_EQ(other.meshCount, 1u);
  uint8_t* vertices = other.meshes[0].TakeVertices();
  uint32_t* indices = other.meshes[0].TakeIndices();
  EXPECT_TRUE(other.meshes[0].verticesTaken);
  EXPECT_TRUE(other.meshes[0].indicesTaken);
  other = ModelData(); // destroys the mesh, which no longer owns the arrays
  EXPECT_EQ(indices[2], 2u);
  delete[] vertices;
  delete[] indices;
}

} // namespace
} // namespace zel::test

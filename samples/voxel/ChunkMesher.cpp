// Face table, border copy, the two-pass mesher and the main-thread upload.
#include "samples/voxel/ChunkMesher.h"

#include "Engine/core/Log.h"
#include "Engine/render/Mesh.h"
#include "samples/voxel/Blocks.h"
#include "samples/voxel/Messages.h"
#include "samples/voxel/World.h"

#include <array>

namespace chunk {

// Indexed by Face value, so bit f of a visible-face mask and meshParts[f] name the same face.
MeshPart meshParts[quarnite::faceCount];

void MeshPart::SetVertices(const std::vector<quarnite::ChunkVertex>& list) {
  if (list.size() != 4) zel::FatalError(quarnite::messages::meshPartVertexCount);
  for (size_t i = 0; i < 4; ++i)
    vertices[i] = list[i];
}

void MeshPart::SetIndices(const std::vector<uint32_t>& list) {
  if (list.size() != 6) zel::FatalError(quarnite::messages::meshPartIndexCount);
  for (size_t i = 0; i < 6; ++i)
    indices[i] = list[i];
}

} // namespace chunk

namespace quarnite {

// The 24 is the stride and equals sizeof(ChunkVertex); the three used slots follow the member
// order position, uv, face.
zel::VertexStructure chunkVertexStructure(24, zel::POSITION_0, zel::UV_0, zel::INT, zel::_null, zel::_null, zel::_null,
                                          zel::_null, zel::_null, zel::_null, zel::_null, zel::_null, zel::_null,
                                          zel::_null, zel::_null, zel::_null);

namespace {

struct FaceRow {
  Face face;
  std::array<zel::Vector3, 4> corners;
  std::array<uint32_t, 6> indices;
};

// windB lists each triangle of windA in reverse order; each axis pair (PosZ/NegZ, NegX/PosX,
// PosY/NegY) shares one corner layout offset along its axis, so its two faces get opposite
// windings.
constexpr std::array<uint32_t, 6> windA{2, 1, 0, 2, 3, 1};
constexpr std::array<uint32_t, 6> windB{0, 1, 2, 1, 3, 2};

// In the order the table is built.
const FaceRow faceRows[faceCount] = {
    {Face::PosZ, {{{-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}}}, windA},
    {Face::NegZ, {{{-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}}}, windB},
    {Face::NegX, {{{-0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}}}, windA},
    {Face::PosX, {{{0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}}}, windB},
    {Face::PosY, {{{-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}}, windA},
    {Face::NegY, {{{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}}}, windB},
};

// Per corner index, shared by every row: corners 0 and 1 get v = 1, corners 2 and 3 get v = 0.
const zel::Vector2 cornerUvs[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};

// Direction of each face, in Face order.
const zel::Vector3Int faceSteps[faceCount] = {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -1}};

// The faces of a solid block to emit, in Face order: bit f set when the
// neighbour in direction f is not solid. Errors go out for unknown models.
uint8_t VisibleFaces(const Chunk& c, const Block* block, const zel::Vector3Int& p, const ChunkBorders& borders) {
  // All six neighbours are looked up for every block, air included.
  const Block* neighbours[faceCount] = {c.GetBlockPosY(p, borders), c.GetBlockNegY(p, borders),
                                        c.GetBlockNegX(p, borders), c.GetBlockPosX(p, borders),
                                        c.GetBlockPosZ(p, borders), c.GetBlockNegZ(p, borders)};
  switch (block->model) {
  case BlockModel::None:
    return 0;
  case BlockModel::Block: {
    uint8_t mask = 0;
    for (int f = 0; f < faceCount; ++f)
      if (!IsSolid(neighbours[f])) mask = uint8_t(mask | (1u << f));
    return mask;
  }
  // Reached only by a model value outside the two named ones; the block adds no faces, and each
  // mesher pass logs once for it.
  default:
    zel::PrintError(messages::unrecognizedModel);
    return 0;
  }
}

} // namespace

void InitChunks(int poolCapacity) {
  for (const FaceRow& row : faceRows) {
    std::vector<ChunkVertex> corners;
    for (int i = 0; i < 4; ++i)
      corners.push_back({row.corners[size_t(i)], cornerUvs[i], int32_t(row.face) + 1});
    chunk::MeshPart& part = chunk::meshParts[int(row.face)];
    part.face = uint8_t(row.face);
    part.SetVertices(corners);
    part.SetIndices(std::vector<uint32_t>(row.indices.begin(), row.indices.end()));
  }
  ChunkPool::Init(poolCapacity);
}

// Takes each neighbour's layer touching this chunk, e.g. the PosY neighbour's y = 0 layer; the
// fixed 0, 31 and 32 assume 32 x 32 x 32 neighbours.
void CopyBorders(const Chunk& c, ChunkBorders& borders) {
  for (int f = 0; f < faceCount; ++f) {
    const Face face = Face(f);
    const zel::Vector3Int step = faceSteps[f];
    Chunk* n = GetChunk(c.position.x + step.x, c.position.y + step.y, c.position.z + step.z);
    uint16_t* section = borders.Section(face);
    // Scoped to one face, so at most one neighbour's borderLock is held at a time, alongside the
    // caller's blockLock.
    std::lock_guard lock(n->borderLock);
    for (int i = 0; i < 32; ++i)
      for (int j = 0; j < 32; ++j) {
        uint16_t id = 0;
        switch (face) {
        case Face::PosY:
          id = n->GetBlockId(i, 0, j);
          break;
        case Face::NegY:
          id = n->GetBlockId(i, 31, j);
          break;
        case Face::NegX:
          id = n->GetBlockId(31, j, i);
          break;
        case Face::PosX:
          id = n->GetBlockId(0, j, i);
          break;
        case Face::PosZ:
          id = n->GetBlockId(i, j, 0);
          break;
        case Face::NegZ:
          id = n->GetBlockId(i, j, 31);
          break;
        }
        // i and j are the two kept coordinates in the order ChunkBorders expects, e.g. for NegX i
        // is z and j is y, giving z*32 + y.
        section[i * 32 + j] = id;
      }
  }
}

void AppendFaceVertices(const chunk::MeshPart& part, ChunkVertex* vertices, uint32_t first, const zel::Vector3Int& p) {
  const zel::Vector3 offset(float(p.x), float(p.y), float(p.z));
  for (uint32_t i = 0; i < 4; ++i) {
    // The whole vertex is copied first so uv and face carry over; e.g. PosZ corner 0 (-0.5, 0.5,
    // 0.5) of block (2, 0, 5) becomes (1.5, 0.5, 5.5).
    vertices[first + i] = part.vertices[i];
    vertices[first + i].position = part.vertices[i].position + offset;
  }
}

// vertexBase is the face's first vertex slot, e.g. the third face emitted has base 8, so windA
// becomes 10, 9, 8, 10, 11, 9.
void AppendFaceIndices(const chunk::MeshPart& part, uint32_t* indices, uint32_t first, uint32_t vertexBase) {
  for (uint32_t i = 0; i < 6; ++i)
    indices[first + i] = part.indices[i] + vertexBase;
}

// The first pass counts faces to size the arrays exactly, the second fills them; both see the same
// masks since blockLock and the single border copy keep inputs fixed.
ChunkMeshData GenerateChunkMesh(Chunk& c, bool useNeighbours) {
  // Value-initialised, so without neighbours every border entry is id 0; the 12,288 bytes live on
  // the heap.
  auto borders = std::make_unique<ChunkBorders>();
  if (useNeighbours) CopyBorders(c, *borders);

  uint32_t vertexCount = 0, indexCount = 0;
  for (uint32_t i = 0; i < c.blockCount; ++i) {
    const zel::Vector3Int p = c.coordsOf(&c, i);
    const uint8_t mask = VisibleFaces(c, GetBlock(c.blocks[i]), p, *borders);
    // 0 to 6 faces per block; an isolated stone block adds 24 vertices and 36 indices.
    const int faces = std::popcount(mask);
    vertexCount += uint32_t(faces * chunk::MeshPart::GetVertexCount());
    indexCount += uint32_t(faces * chunk::MeshPart::GetIndexCount());
  }

  ChunkMeshData data;
  // Set before the early return, so a chunk with nothing to draw still yields a ready, empty
  // result.
  data.ready = true;
  if (vertexCount == 0 || indexCount == 0) return data;
  data.vertices.resize(vertexCount);
  data.indices.reset(new uint32_t[indexCount]);
  data.indexCount = indexCount;

  uint32_t v = 0, n = 0;
  for (uint32_t i = 0; i < c.blockCount; ++i) {
    const zel::Vector3Int p = c.coordsOf(&c, i);
    const uint8_t mask = VisibleFaces(c, GetBlock(c.blocks[i]), p, *borders);
    for (int f = 0; f < faceCount; ++f) {
      if ((mask & (1u << f)) == 0) continue;
      AppendFaceVertices(chunk::meshParts[f], data.vertices.data(), v, p);
      AppendFaceIndices(chunk::meshParts[f], data.indices.get(), n, v);
      // Advances by the part's fixed counts, so after the loop v and n equal the first pass's
      // totals.
      v += 4;
      n += 6;
    }
  }
  return data;
}

void ApplyChunkMesh(Chunk& c) {
  // Moving out and resetting leaves meshData default, with ready false.
  ChunkMeshData data = std::move(c.meshData);
  c.meshData = ChunkMeshData();
  c.mesh->Clear();
  if (data.vertices.empty() || data.indexCount == 0) return;
  c.mesh->SetVertices(static_cast<const void*>(data.vertices.data()), int(data.vertices.size()), chunkVertexStructure);
  // release ends data's ownership of the index array, so it is not freed when data goes out of
  // scope; the vertex vector is freed on return.
  unsigned int* indices = data.indices.release();
  c.mesh->SetIndices(indices, unsigned(data.indexCount));
  c.mesh->Apply(true);
}

} // namespace quarnite

// Meshing of tile chunks: the chunk vertex (position, uv and the light-grid
// corner it reads), the table of seven face pieces translated to each tile,
// and the tasks that mesh dirty chunks off the main thread.
//
// A wall tile is a raised unit block: its top cap and every side that faces a
// non-wall neighbour (outside the chunk counts as floor); any other tile is a
// floor cap. Caps are four triangles fanned around a centre vertex whose
// corner holds a marker (topCapMarker or floorCapMarker) plus the tile.
//
// Workers build plain arrays (ChunkMeshData); CollectMeshTasks hands them to
// the chunk's mesh, uploads it and gives it to the chunk's slot on the main
// thread. A chunk gets no second task while one is in flight: it stays dirty
// and is meshed again once the first is collected.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/vulkan/VertexStructure.h"
#include "samples/tiles/Chunk.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zel {
class Texture;
}

namespace jex {

struct ChunkVertex {
  zel::Vector3 position;
  zel::Vector2 uv;
  int32_t cornerX = 0;
  int32_t cornerY = 0;

  ChunkVertex() = default;
  ChunkVertex(const zel::Vector3& p, const zel::Vector2& t, const zel::Vector2Int& corner)
      : position(p), uv(t), cornerX(corner.x), cornerY(corner.y) {}
};
static_assert(sizeof(ChunkVertex) == 28, "the chunk vertex is 28 bytes");

inline constexpr int32_t topCapMarker = -2147483647 - 1;
inline constexpr int32_t floorCapMarker = -1073741824;

extern zel::VertexStructure chunkVertexStructure;

enum Face : uint8_t { PosY = 0, NegY = 1, NegX = 2, PosX = 3, PosZ = 4, NegZ = 5, Floor = 6 };

// What a meshing task gives back.
struct ChunkMeshData {
  Chunk* chunk = nullptr;
  std::vector<ChunkVertex> vertices;
  std::vector<uint32_t> indices;
};

extern std::vector<int64_t> pendingMeshTasks;
extern zel::sptr<zel::Texture*> stoneTexture;

// The "chunk" pipeline, the stone texture and the face pieces.
void InitChunkMeshing();
// Fills the face pieces alone (what InitChunkMeshing does without a device).
void BuildMeshParts();
// Starts a task for every dirty chunk without one in flight.
void StartMeshTasks();
// Hands every finished task's arrays to its chunk's mesh and slot.
void CollectMeshTasks();
// Waits for every task in flight and drops its arrays (before chunks are freed).
void WaitForMeshTasks();
void ReleaseChunkMeshing();

} // namespace jex

namespace chunk {

// One face piece: a four-corner face, or a five-vertex cap.
template <size_t VertexCount = 4, size_t IndexCount = 6>
struct MeshPart {
  static constexpr size_t vertexCount = VertexCount;
  static constexpr size_t indexCount = IndexCount;

  jex::ChunkVertex vertices[VertexCount];
  uint32_t indices[IndexCount] = {};
  uint8_t face = 0;

  MeshPart() = default;
  explicit MeshPart(jex::Face f) : face(f) {}

  // Exactly VertexCount vertices (IndexCount indices), else a fatal error.
  void SetVertices(const std::vector<jex::ChunkVertex>& list);
  void SetIndices(const std::vector<uint32_t>& list);

  static void AppendIndices(const MeshPart& part, std::vector<uint32_t>& out, uint32_t base, uint32_t& count) {
    for (uint32_t index : part.indices)
      out.push_back(index + base);
    count += uint32_t(IndexCount);
  }
  static void AppendVertices(const MeshPart& part, std::vector<jex::ChunkVertex>& out, const zel::Vector3& offset,
                             const zel::Vector2Int& tile, uint32_t& count) {
    for (const jex::ChunkVertex& v : part.vertices)
      out.emplace_back(v.position + offset, v.uv, zel::Vector2Int(v.cornerX + tile.x, v.cornerY + tile.y));
    count += uint32_t(VertexCount);
  }
};

using CapPart = MeshPart<5, 12>;

} // namespace chunk

namespace jex {

extern chunk::MeshPart<> partPosZ, partNegZ, partNegX, partPosX, partNegY;
extern chunk::CapPart partTop, partFloor;

} // namespace jex

extern template struct chunk::MeshPart<4, 6>;
extern template struct chunk::MeshPart<5, 12>;

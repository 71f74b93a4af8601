// The chunk mesher: a chunk's block ids become one triangle mesh of the
// faces of solid blocks that border a non-solid block, also across chunk
// borders (read from a copy of the six neighbours' border layers, taken once
// per meshing). Also the face table (chunk::MeshPart) and InitChunks.
//
// The mesher runs on task workers and only builds plain arrays
// (ChunkMeshData); ApplyChunkMesh hands them to the chunk's zel::Mesh and
// uploads it on the main thread, where every mesh call belongs.
#pragma once

#include "samples/voxel/Chunk.h"
#include "samples/voxel/ChunkVertex.h"

#include <cstdint>
#include <vector>

namespace chunk {

// One face of the unit cube: four corners, two triangles.
struct MeshPart {
  quarnite::ChunkVertex vertices[4] = {};
  uint32_t indices[6] = {};
  uint8_t face = 0;

  // Exactly 4 vertices ("incorrect vertex count in chunk::MeshPart." otherwise, fatal).
  void SetVertices(const std::vector<quarnite::ChunkVertex>& list);
  // Exactly 6 indices ("incorrect index count in chunk::MeshPart." otherwise, fatal).
  void SetIndices(const std::vector<uint32_t>& list);
  static constexpr int GetVertexCount() { return 4; }
  static constexpr int GetIndexCount() { return 6; }
};

// The face table, indexed by quarnite::Face; filled by quarnite::InitChunks.
extern MeshPart meshParts[quarnite::faceCount];

} // namespace chunk

namespace quarnite {

// Builds the face table, then the chunk pool (ChunkPool::Init).
void InitChunks(int poolCapacity);

// The chunk's mesh arrays from its blocks. The caller holds the chunk's
// blockLock. With useNeighbours the six neighbours come from the chunk map
// (GetChunk, which creates missing ones), each copied under its borderLock;
// without, everything beyond the border is air.
ChunkMeshData GenerateChunkMesh(Chunk& chunk, bool useNeighbours);
// The neighbours' border layers as the mesher copies them.
void CopyBorders(const Chunk& chunk, ChunkBorders& borders);

// Copies the part's four vertices to vertices[first..first+3], moved by the block position.
void AppendFaceVertices(const chunk::MeshPart& part, ChunkVertex* vertices, uint32_t first,
                        const zel::Vector3Int& blockPosition);
// Writes the part's six indices plus vertexBase to indices[first..first+5].
void AppendFaceIndices(const chunk::MeshPart& part, uint32_t* indices, uint32_t first, uint32_t vertexBase);

// Main thread: clears the chunk's mesh, gives it the arrays the mesh task
// left (when there is anything to draw) and uploads it with bounds.
void ApplyChunkMesh(Chunk& chunk);

} // namespace quarnite

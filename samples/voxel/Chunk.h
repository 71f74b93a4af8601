// Chunks of the voxel world: a record of 16-bit block ids with its size, its
// chunk coordinates, two locks and a mesh; the lookups that step across a
// chunk's border into a copy of the neighbours' border layers; and the chunk
// pool, one preallocated block of memory holding arrays of 32768 ids.
//
// Locks: `blockLock` is held by whoever writes the chunk's blocks or builds
// its mesh; `borderLock` by the mesher of a neighbour while it copies this
// chunk's border layer. Writers (Fill, generation) take both, blockLock first.
// The pool's take and return are serialised by a lock of their own, since
// chunks are also created on worker threads (a mesher meeting a missing
// neighbour).
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "samples/voxel/ChunkVertex.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zel {
class Mesh;
}

namespace quarnite {

struct Block;
struct ChunkRegionSlot;

// The six directions; also the sections of ChunkBorders and the face table.
enum class Face : uint8_t { PosY = 0, NegY = 1, NegX = 2, PosX = 3, PosZ = 4, NegZ = 5 };
inline constexpr int faceCount = 6;

// The neighbours' border layers: per face a 32 x 32 section, entries
// [x*32 + z] for the y faces, [z*32 + y] for the x faces, [x*32 + y] for the
// z faces (the coordinates the step leaves unchanged).
struct ChunkBorders {
  static constexpr int sectionSize = 32 * 32;
  uint16_t ids[faceCount * sectionSize] = {};
  uint16_t* Section(Face f) { return ids + static_cast<int>(f) * sectionSize; }
  const uint16_t* Section(Face f) const { return ids + static_cast<int>(f) * sectionSize; }
};

// What a mesh task leaves for the main thread: the vertices and indices of
// the chunk's new mesh (both empty when there is nothing to draw).
struct ChunkMeshData {
  std::vector<ChunkVertex> vertices;
  std::unique_ptr<uint32_t[]> indices;
  uint32_t indexCount = 0;
  bool ready = false;
};

class Chunk {
public:
  static constexpr uint32_t poolArraySize = 32768;

  using IndexFunction = uint32_t (*)(const Chunk* chunk, uint32_t x, uint32_t y, uint32_t z);
  using CoordsFunction = zel::Vector3Int (*)(const Chunk* chunk, uint32_t index);

  // The mesh task's work record (World.cpp): meshes the chunk on a worker.
  struct TaskContainer_GenerateChunkMesh {
    Chunk* chunk = nullptr;
    static void* Run(TaskContainer_GenerateChunkMesh* work);
  };

  // The sample passes 32, 32, 32, (0, 0, 0), true and stores the position afterwards.
  Chunk(uint32_t sizeX, uint32_t sizeY, uint32_t sizeZ, int x, int y, int z, bool clear);
  Chunk(const Chunk&) = delete;
  Chunk& operator=(const Chunk&) = delete;
  // Gives the array back to the pool (or frees it), then releases the mesh handle.
  ~Chunk();

  uint32_t GetIndex(uint32_t x, uint32_t y, uint32_t z) const { return indexOf(this, x, y, z); }
  zel::Vector3Int GetCoords(uint32_t index) const { return coordsOf(this, index); }
  // No range checks: callers stay inside the chunk.
  uint16_t GetBlockId(int x, int y, int z) const {
    return blocks[indexOf(this, uint32_t(x), uint32_t(y), uint32_t(z))];
  }
  // The caller holds blockLock.
  void SetBlock(int x, int y, int z, const uint16_t& id) {
    blocks[indexOf(this, uint32_t(x), uint32_t(y), uint32_t(z))] = id;
  }
  // Takes blockLock, then borderLock, and writes the id into every entry.
  void Fill(uint16_t id);

  // The block one step from p (inside the chunk) in each direction: the
  // chunk's own id, or the borders' entry when the step leaves the chunk.
  const Block* GetBlockPosY(const zel::Vector3Int& p, const ChunkBorders& borders) const;
  const Block* GetBlockNegY(const zel::Vector3Int& p, const ChunkBorders& borders) const;
  const Block* GetBlockNegX(const zel::Vector3Int& p, const ChunkBorders& borders) const;
  const Block* GetBlockPosX(const zel::Vector3Int& p, const ChunkBorders& borders) const;
  const Block* GetBlockPosZ(const zel::Vector3Int& p, const ChunkBorders& borders) const;
  const Block* GetBlockNegZ(const zel::Vector3Int& p, const ChunkBorders& borders) const;

  IndexFunction indexOf = nullptr;
  CoordsFunction coordsOf = nullptr;
  uint32_t sizeX = 0, sizeY = 0, sizeZ = 0;
  zel::Vector3Int position;
  float priority = 0;
  ChunkRegionSlot* slot = nullptr;
  bool fromPool = false;
  uint32_t blockCount = 0;
  uint16_t* blocks = nullptr;
  bool generatedArray = false;
  bool meshDirty = false;
  bool needsGeneration = true;
  std::mutex blockLock;
  std::mutex borderLock;
  zel::sptr<zel::Mesh*> mesh;
  // Written by the mesh task under blockLock, taken by the main thread after the fetch.
  ChunkMeshData meshData;
};

// Index pairs: the 32^3 pair by shifts, the generic one for any other size.
// x varies fastest, z slowest.
uint32_t ChunkIndex32(const Chunk* chunk, uint32_t x, uint32_t y, uint32_t z);
zel::Vector3Int ChunkCoords32(const Chunk* chunk, uint32_t index);
uint32_t ChunkIndexGeneric(const Chunk* chunk, uint32_t x, uint32_t y, uint32_t z);
zel::Vector3Int ChunkCoordsGeneric(const Chunk* chunk, uint32_t index);

// The chunk pool: `capacity` arrays of 32768 ids (65,536 bytes each) in one
// allocation and an occupancy bitmap (bit j of word i: array 32*i + j).
namespace ChunkPool {
inline constexpr uint64_t arrayBytes = 65536;
extern uint16_t* base;
extern uint64_t sizeBytes;
extern std::vector<uint32_t> bitmap;

// Allocates the memory (untouched, so the system commits pages only as
// arrays are used) and a zeroed bitmap. Calling it again replaces the pool;
// every array taken from the old one must have been returned.
void Init(int capacity);
// A free array, or null (pool full or not made). Bits past the capacity are
// used up one per failed take and never give an array.
uint16_t* Take();
// Gives an array back; an address outside the pool is a fatal error.
void Return(uint16_t* array);
} // namespace ChunkPool

} // namespace quarnite

// The voxel world around the player: the chunk map (regions of 8 x 8 x 8
// chunks, found or created by chunk coordinates), the view grid of render
// slots centred on a floating origin chunk, generation tasks that fill new
// chunks on workers, and the per-frame dispatcher that meshes generated
// chunks on workers, nearest first, and uploads them on the main thread.
//
// Threads: the chunk map is changed by the main thread (slot binding) and by
// mesh tasks that meet a missing neighbour, so finding or creating a chunk is
// serialised by one lock. Generation tasks run while the main thread goes on;
// mesh tasks are started and collected within one dispatch. Lock order: a
// chunk's blockLock, then the map's lock, then the pool's; a neighbour's
// borderLock is taken alone. Every task id is
// 64-bit, and FinishPendingTasks collects every generation task still out, so
// no worker touches a chunk after the map is freed.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "samples/voxel/Chunk.h"

#include <cstdint>
#include <vector>

namespace zel {
class Material;
class Object3D;
} // namespace zel

namespace quarnite {

struct ChunkRegion {
  static constexpr int side = 8;
  zel::Vector3Int position; // chunk coordinates >> 3
  Chunk* chunks[side * side * side] = {};
};

struct ChunkRegionSlot {
  uint64_t isEdge = 0; // bit 0: on the grid's outer shell
  Chunk* chunk = nullptr;
  zel::Vector3Int gridPos;
  zel::sptr<zel::Object3D*> object;

  void Init(int x, int y, int z);
  // An object at 32 * gridPos with a 3D renderer, the "blocks" material, a
  // placeholder quad and render layer mask 8.
  void CreateObject();
  void AttachChunk(Chunk* newChunk);
  void SetScaledPosition(float a, float b, float c);
  void Release();
};

// The empty world-generator object of the scene, and the generation task.
class WorldGen {
public:
  struct TASK_generateContainer {
    Chunk* chunk = nullptr;
    static void* Run(TASK_generateContainer* work);
  };
};

// The view grid's extent: offsets -radius..radius on each axis. The grid's
// storage holds the largest extent (11, 7, 11: 23 x 15 x 23 slots); a smaller
// extent uses its middle.
struct ViewExtent {
  int x = 11;
  int y = 7;
  int z = 11;
};
inline constexpr ViewExtent maxViewExtent{};
inline constexpr int slotGridSize = (2 * maxViewExtent.x + 1) * (2 * maxViewExtent.y + 1) * (2 * maxViewExtent.z + 1);

extern std::vector<ChunkRegion*> regions;
extern ChunkRegionSlot slotGrid[slotGridSize];
extern std::vector<ChunkRegionSlot*> slotList;
extern ViewExtent viewExtent;
extern zel::Vector3Int originChunk;
extern zel::Vector3d originChunkD;
extern std::vector<int64_t> generateTasks;
extern std::vector<Chunk*> chunksToMesh;
extern int meshBudget; // mesh tasks per frame; 0 or less: no limit
// Material of every slot object (pipeline "blocks"), made by the scene before BuildSlotGrid.
extern zel::sptr<zel::Material*> blocksMaterial;

// The chunk at chunk coordinates, created (with its region) when missing. Never null.
Chunk* GetChunk(int x, int y, int z);
// Region coordinates and the local index of a chunk coordinate.
zel::Vector3Int RegionOf(const zel::Vector3Int& chunk);
zel::Vector3Int LocalOf(const zel::Vector3Int& chunk);
// The slot of an offset inside the full grid.
ChunkRegionSlot* GetSlot(int x, int y, int z);
// True for an offset on the shell of the current view extent.
bool IsEdgeOffset(int x, int y, int z);
// The origin chunk coordinate of a world coordinate (truncated, then >> 5).
int OriginOf(double worldCoordinate);

// Walks the grid of the current extent (x outermost): marks the shell, lists
// the slots, binds each to its chunk and starts generation of the inner ones.
// withObjects false leaves the slots without render objects (binding only).
void BuildSlotGrid(bool withObjects = true);
// Moves the origin with the player's position, re-binds the slots when it
// changed and places the player's body; true when the origin moved.
bool UpdateOrigin(const zel::Vector3d& playerPosition, zel::Object3D* body);
zel::Vector3 ToLocal(const zel::Vector3d& world);
void StartGenerate(Chunk* chunk, bool unused);
void CollectGeneratedChunks();
void DispatchChunkMeshing();
bool ChunkPriorityLess(const Chunk* a, const Chunk* b);
// |dx| + |0.2 dy| + |dz| from the origin chunk.
float ChunkPriority(const Chunk& chunk, const zel::Vector3Int& origin);

// The generation body's world: stone at world height 1 on odd x and z.
void GenerateBlocks(Chunk& chunk);

// Waits for and collects every generation task still out.
void FinishPendingTasks();
// Releases every slot and empties the slot list.
void ReleaseSlots();
// Collects the pending generation tasks, detaches every slot from its chunk,
// then destroys every chunk and region.
void FreeChunkMap();

} // namespace quarnite

// The tile sample's world: 64 x 64 tile chunks, the 5 x 5 grid of slots that
// draw them, and the look-ups from world tile coordinates.
//
// World tile (x, y) is the unit square centred on world (x, 0, y); chunk
// (cx, cy) holds tiles 64cx .. 64cx + 63 by 64cy .. 64cy + 63. A chunk owns
// its tile ids, a mesh and material (pipeline "chunk"), a 65 x 65 light grid
// of tile corners mirrored in the uniform block "LightData", and one
// collider box per solid tile plus a ground box under the whole chunk.
//
// A chunk's mesh is rebuilt by a task (ChunkMeshing.h): `meshTask` names the
// task in flight, during which the chunk's tiles must not change.
//
// Known limits: main thread only, except the mesher's read of `tiles`.
// SetTile and GetTileType do not check their range; GetTile does.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/scene/Raycast.h"
#include "Engine/vulkan/Buffer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace zel {
class Material;
class Mesh;
class Object3D;
} // namespace zel

namespace jex {

struct TileType;
struct ChunkSlot;
struct ChunkMeshData;

inline constexpr int chunkSize = 64;
inline constexpr int chunkTileCount = chunkSize * chunkSize;
inline constexpr int lightGridSide = chunkSize + 1;
inline constexpr int lightGridCount = lightGridSide * lightGridSide;
inline constexpr uint32_t lightGridBytes = lightGridCount * sizeof(float);
static_assert(lightGridBytes == 16900, "the LightData block is 16900 bytes");

inline constexpr int TileIndex(int x, int y) { return x + chunkSize * y; }

class Chunk {
public:
  // The record of one meshing task (zel::Task::Start): its body builds the
  // chunk's vertex and index arrays and returns them as a ChunkMeshData.
  struct task_GenMesh {
    Chunk* chunk = nullptr;
    static void* Run(task_GenMesh* work);
  };

  Chunk(int cx, int cy);
  ~Chunk();
  Chunk(const Chunk&) = delete;
  Chunk& operator=(const Chunk&) = delete;

  // 0 for x or y above 63 (negative coordinates wrap to large unsigned ones).
  uint16_t GetTile(uint32_t x, uint32_t y) const {
    return x < uint32_t(chunkSize) && y < uint32_t(chunkSize) ? tiles[TileIndex(int(x), int(y))] : 0;
  }
  void SetTile(uint32_t x, int y, uint16_t id) { tiles[x + uint32_t(chunkSize * y)] = id; }
  void Fill(uint16_t id);
  void RebuildColliders();
  // After changing tiles: remesh on the next frame and rebuild the colliders.
  void MarkChanged();
  void UploadLightData();

  // The chunk's vertices and indices from its tiles; any thread, touches
  // only the tiles and the read-only tables.
  static ChunkMeshData GenerateMesh(const task_GenMesh& work);

  std::vector<float> lightData;
  vk::Buffer lightBuffer;
  zel::sptr<zel::Material*> material;
  zel::sptr<zel::Mesh*> mesh;
  zel::Vector2Int position;
  std::unique_ptr<uint16_t[]> tiles;
  bool meshDirty = true;
  ChunkSlot* slot = nullptr;
  std::vector<zel::AABB> colliders;
  std::vector<zel::GenericCollider*> colliderRefs;
  // The meshing task in flight for this chunk, or -1.
  int64_t meshTask = -1;
};

struct ChunkSlot {
  Chunk* chunk = nullptr;
  zel::sptr<zel::Object3D*> object;
  zel::Vector2Int coords;

  // The slot's object at (64cx, 0.5, 64cy) with one Renderer3D.
  void Init(int cx, int cy);
  // Draws newChunk here; the chunk bound before loses its slot.
  void Bind(Chunk* newChunk);
};

inline constexpr int slotGridSide = 5;
inline constexpr int centreSlot = 12;
// Slot 5i + j stands for chunk (i - 2, j - 2).
extern std::array<ChunkSlot, slotGridSide * slotGridSide> chunkSlots;
extern std::vector<Chunk*> chunks;
extern zel::Vector2Int playerChunk;

inline zel::Vector2Int WorldToChunk(int x, int y) { return {x >> 6, y >> 6}; }
inline zel::Vector2Int WorldToLocal(int x, int y) { return {x & 63, y & 63}; }
Chunk* FindChunk(int cx, int cy);
inline Chunk* FindChunkAtTile(int x, int y) {
  const zel::Vector2Int c = WorldToChunk(x, y);
  return FindChunk(c.x, c.y);
}
// The type of world tile (x, y): the bound chunks around the centre first,
// then every chunk; the solid "outside" type where no chunk holds the tile.
const TileType* GetTileAt(int x, int y);

} // namespace jex

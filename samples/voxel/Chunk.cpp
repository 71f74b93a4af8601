// Chunk records, their index functions and border lookups, and the chunk pool.
#include "samples/voxel/Chunk.h"

#include "Engine/core/Log.h"
#include "Engine/render/Mesh.h"
#include "samples/voxel/Blocks.h"
#include "samples/voxel/Messages.h"

#include <cstring>

namespace quarnite {

uint32_t ChunkIndex32(const Chunk*, uint32_t x, uint32_t y, uint32_t z) { return x + (y << 5) + (z << 10); }

zel::Vector3Int ChunkCoords32(const Chunk*, uint32_t index) {
  return {int32_t(index & 31), int32_t((index >> 5) & 31), int32_t(index >> 10)};
}

uint32_t ChunkIndexGeneric(const Chunk* chunk, uint32_t x, uint32_t y, uint32_t z) {
  return chunk->sizeX * (y + z * chunk->sizeY) + x;
}

zel::Vector3Int ChunkCoordsGeneric(const Chunk* chunk, uint32_t index) {
  const uint32_t layer = chunk->sizeX * chunk->sizeY;
  const uint32_t inLayer = index % layer;
  return {int32_t(inLayer % chunk->sizeX), int32_t(inLayer / chunk->sizeX), int32_t(index / layer)};
}

Chunk::Chunk(uint32_t sizeX_, uint32_t sizeY_, uint32_t sizeZ_, int x, int y, int z, bool clear)
    : sizeX(sizeX_), sizeY(sizeY_), sizeZ(sizeZ_), blockCount(sizeX_ * sizeY_ * sizeZ_) {
  // A pooled array holds 32768 ids: only chunks that fit take one.
  if (blockCount <= poolArraySize) blocks = ChunkPool::Take();
  fromPool = blocks != nullptr;
  if (blocks == nullptr) blocks = new uint16_t[blockCount];
  position = {x, y, z};
  mesh = zel::sptr<zel::Mesh*>(new zel::Mesh());
  mesh->SetKeepDataInSystemMemory(false);
  const bool cube32 = sizeX == 32 && sizeY == 32 && sizeZ == 32;
  indexOf = cube32 ? ChunkIndex32 : ChunkIndexGeneric;
  coordsOf = cube32 ? ChunkCoords32 : ChunkCoordsGeneric;
  // Nobody else can see a chunk under construction, so it is cleared without
  // its locks: taking them here (under the chunk map's lock) would order them
  // after the map's, while a mesher takes the map's lock holding a chunk's.
  if (clear) std::memset(blocks, 0, size_t(blockCount) * sizeof(uint16_t));
}

Chunk::~Chunk() {
  if (blocks != nullptr) {
    if (fromPool)
      ChunkPool::Return(blocks);
    else
      delete[] blocks;
    blocks = nullptr;
  }
  mesh = nullptr;
}

void Chunk::Fill(uint16_t id) {
  std::scoped_lock lock(blockLock, borderLock);
  if (id == 0)
    std::memset(blocks, 0, size_t(blockCount) * sizeof(uint16_t));
  else
    std::fill(blocks, blocks + blockCount, id);
}

namespace {
// The step along one axis: the minus or plus face's section when it leaves
// the chunk, else the chunk's own id with that coordinate replaced.
template <int Axis>
const Block* Step(const Chunk& c, zel::Vector3Int p, int delta, uint32_t size, const ChunkBorders& borders, Face minus,
                  Face plus) {
  int* coordinate = Axis == 0 ? &p.x : (Axis == 1 ? &p.y : &p.z);
  const int q = *coordinate + delta;
  // Entry of p within a section: the two coordinates the step keeps.
  const int entry = Axis == 1 ? p.x * 32 + p.z : (Axis == 0 ? p.z * 32 + p.y : p.x * 32 + p.y);
  if (q < 0) return GetBlock(borders.Section(minus)[entry]);
  if (uint32_t(q) >= size) return GetBlock(borders.Section(plus)[entry]);
  *coordinate = q;
  return GetBlock(c.GetBlockId(p.x, p.y, p.z));
}
} // namespace

const Block* Chunk::GetBlockPosY(const zel::Vector3Int& p, const ChunkBorders& b) const {
  return Step<1>(*this, p, 1, sizeY, b, Face::NegY, Face::PosY);
}
const Block* Chunk::GetBlockNegY(const zel::Vector3Int& p, const ChunkBorders& b) const {
  return Step<1>(*this, p, -1, sizeY, b, Face::NegY, Face::PosY);
}
const Block* Chunk::GetBlockNegX(const zel::Vector3Int& p, const ChunkBorders& b) const {
  return Step<0>(*this, p, -1, sizeX, b, Face::NegX, Face::PosX);
}
const Block* Chunk::GetBlockPosX(const zel::Vector3Int& p, const ChunkBorders& b) const {
  return Step<0>(*this, p, 1, sizeX, b, Face::NegX, Face::PosX);
}
const Block* Chunk::GetBlockPosZ(const zel::Vector3Int& p, const ChunkBorders& b) const {
  return Step<2>(*this, p, 1, sizeZ, b, Face::NegZ, Face::PosZ);
}
const Block* Chunk::GetBlockNegZ(const zel::Vector3Int& p, const ChunkBorders& b) const {
  return Step<2>(*this, p, -1, sizeZ, b, Face::NegZ, Face::PosZ);
}

namespace ChunkPool {

uint16_t* base = nullptr;
uint64_t sizeBytes = 0;
std::vector<uint32_t> bitmap;

namespace {
// Chunks are created on the main thread and, for a mesher's missing
// neighbour, on workers: take and return share this lock.
std::mutex poolMutex;
} // namespace

void Init(int capacity) {
  std::lock_guard lock(poolMutex);
  delete[] base;
  const uint64_t count = capacity > 0 ? uint64_t(capacity) : 0;
  sizeBytes = count * arrayBytes;
  base = count > 0 ? new uint16_t[count * (arrayBytes / sizeof(uint16_t))] : nullptr;
  bitmap.assign((count + 31) / 32, 0u);
}

uint16_t* Take() {
  std::lock_guard lock(poolMutex);
  for (size_t i = 0; i < bitmap.size(); ++i) {
    uint32_t& word = bitmap[i];
    if (word == 0xFFFFFFFFu) continue;
    int j = 0;
    while ((word >> j) & 1u)
      ++j;
    word |= 1u << j;
    const uint64_t offset = (uint64_t(i) * 32 + uint64_t(j)) * arrayBytes;
    if (sizeBytes < arrayBytes || offset > sizeBytes - arrayBytes) return nullptr;
    return base + offset / sizeof(uint16_t);
  }
  return nullptr;
}

void Return(uint16_t* array) {
  std::lock_guard lock(poolMutex);
  const auto address = reinterpret_cast<uintptr_t>(array);
  const auto first = reinterpret_cast<uintptr_t>(base);
  if (base == nullptr || address < first || address > first + (sizeBytes - arrayBytes))
    zel::FatalError(messages::poolReturnOutside);
  const uint64_t n = (address - first) / arrayBytes;
  bitmap[n / 32] &= ~(1u << (n % 32));
}

} // namespace ChunkPool

} // namespace quarnite

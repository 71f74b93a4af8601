// Chunk map, view grid, floating origin, generation and mesh dispatch.
#include "samples/voxel/World.h"

#include "Engine/core/Log.h"
#include "Engine/core/Task.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Object.h"
#include "samples/voxel/ChunkMesher.h"
#include "samples/voxel/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace quarnite {

// Searched linearly. Additions and the final free happen under chunkMapMutex.
std::vector<ChunkRegion*> regions;
// Sized for maxViewExtent and indexed by GetSlot. slotList holds only the slots inside the current
// viewExtent, in build order.
ChunkRegionSlot slotGrid[slotGridSize];
std::vector<ChunkRegionSlot*> slotList;
ViewExtent viewExtent;
zel::Vector3Int originChunk;
// The same chunk coordinates as doubles, written on each UpdateOrigin call and read by ToLocal.
zel::Vector3d originChunkD;
std::vector<int64_t> generateTasks;
std::vector<Chunk*> chunksToMesh;
// Zero or less lets DispatchChunkMeshing start every queued chunk at once.
int meshBudget = 0;
zel::sptr<zel::Material*> blocksMaterial;

namespace {
// Finding or creating a chunk (and the region behind it): the main thread
// and mesh tasks that meet a missing neighbour do it concurrently.
std::mutex chunkMapMutex;
} // namespace

// With the arithmetic shift the result rounds down, so chunk -1 falls in region -1. LocalOf then
// gives -1 - (-8) = 7, and every local coordinate lies in 0..7.
zel::Vector3Int RegionOf(const zel::Vector3Int& c) { return {c.x >> 3, c.y >> 3, c.z >> 3}; }

zel::Vector3Int LocalOf(const zel::Vector3Int& c) {
  const zel::Vector3Int r = RegionOf(c);
  return {c.x - 8 * r.x, c.y - 8 * r.y, c.z - 8 * r.z};
}

// Creates the region and the chunk on demand under the lock, so it never returns null. The slot
// index l.x * 64 + l.y * 8 + l.z stays within 0..511.
Chunk* GetChunk(int x, int y, int z) {
  const zel::Vector3Int r = RegionOf({x, y, z});
  const zel::Vector3Int l = LocalOf({x, y, z});
  std::lock_guard lock(chunkMapMutex);
  auto found = std::find_if(regions.begin(), regions.end(), [&](const ChunkRegion* g) { return g->position == r; });
  ChunkRegion* region = nullptr;
  if (found == regions.end()) {
    region = new ChunkRegion();
    region->position = r;
    regions.push_back(region);
  } else {
    region = *found;
  }
  Chunk*& entry = region->chunks[l.x * 64 + l.y * 8 + l.z];
  if (entry == nullptr) {
    Chunk* created = new Chunk(32, 32, 32, 0, 0, 0, true);
    created->position = {x, y, z};
    created->meshDirty = true;
    entry = created;
  }
  return entry;
}

// Offsets from -max to max map to 0..2 * max per axis, so (-max.x, -max.y, -max.z) is index 0,
// whatever the current viewExtent.
ChunkRegionSlot* GetSlot(int x, int y, int z) {
  const int sy = 2 * maxViewExtent.y + 1, sz = 2 * maxViewExtent.z + 1;
  return &slotGrid[(x + maxViewExtent.x) * sy * sz + (y + maxViewExtent.y) * sz + (z + maxViewExtent.z)];
}

// A slot counts as edge when any axis sits at the current extent. BindSlot never starts generation
// for edge chunks.
bool IsEdgeOffset(int x, int y, int z) {
  return std::abs(x) == viewExtent.x || std::abs(y) == viewExtent.y || std::abs(z) == viewExtent.z;
}

// Truncates to an integer, then divides by 32 with the shift: w = 70 gives 2 and w = -33 gives -2.
int OriginOf(double w) { return int(static_cast<int64_t>(w) >> 5); }

// ---- slots ----

void ChunkRegionSlot::Init(int x, int y, int z) {
  gridPos = {x, y, z};
  CreateObject();
}

// The object sits at gridPos * 32 in local space and keeps that place. Chunks are rebound under it
// as the origin moves. It starts with a quad mesh until a chunk is attached.
void ChunkRegionSlot::CreateObject() {
  object = zel::Object3D::Create(32.0f * float(gridPos.x), 32.0f * float(gridPos.y), 32.0f * float(gridPos.z),
                                 messages::objectName);
  zel::sptr<zel::Renderer3D*> renderer = object->AddComponent<zel::Renderer3D>();
  renderer->SetMaterial(blocksMaterial);
  renderer->SetMesh(zel::Mesh::CreateQuad(true));
  object->renderLayers = 8;
}

// Keeps the link between slots and chunks one to one. The old chunk's back-pointer is cleared only
// if it points here. A chunk held by another slot is taken over, and that slot loses both its
// chunk and its mesh.
void ChunkRegionSlot::AttachChunk(Chunk* newChunk) {
  if (chunk != nullptr && chunk->slot == this) chunk->slot = nullptr;
  if (newChunk->slot != nullptr && newChunk->slot != this) {
    ChunkRegionSlot* other = newChunk->slot;
    other->chunk = nullptr;
    if (other->object != nullptr && other->object->GetRendererCount() > 0)
      other->object->GetRenderer(0)->SetMesh(zel::sptr<zel::Mesh*>());
  }
  newChunk->slot = this;
  chunk = newChunk;
  if (object != nullptr && object->GetRendererCount() > 0) object->GetRenderer(0)->SetMesh(newChunk->mesh);
}

void ChunkRegionSlot::SetScaledPosition(float a, float b, float c) {
  object->SetPosition(a * 32.0f * float(gridPos.x), b * 32.0f * float(gridPos.y), c * 32.0f * float(gridPos.z));
}

void ChunkRegionSlot::Release() {
  if (object != nullptr) object.Delete();
  object = nullptr;
  chunk = nullptr;
}

// ---- generation ----

void GenerateBlocks(Chunk& c) {
  for (int x = 0; x < 32; ++x)
    for (int y = 0; y < 32; ++y)
      for (int z = 0; z < 32; ++z) {
        const int wx = 32 * c.position.x + x, wy = 32 * c.position.y + y, wz = 32 * c.position.z + z;
        const uint16_t id = (wy == 1 && (wx & 1) != 0 && (wz & 1) != 0) ? 1 : 0;
        c.SetBlock(x, y, z, id);
      }
}

// std::scoped_lock takes both locks together without a fixed order. A chunk of the wrong size is
// returned untouched and is still queued for meshing by CollectGeneratedChunks.
void* WorldGen::TASK_generateContainer::Run(TASK_generateContainer* work) {
  Chunk* c = work->chunk;
  std::scoped_lock lock(c->blockLock, c->borderLock);
  if (c->sizeX != 32 || c->sizeY != 32 || c->sizeZ != 32) {
    zel::PrintError(messages::generateWrongSize);
    return c;
  }
  if (c->blocks == nullptr) {
    c->blocks = new uint16_t[c->blockCount];
    c->generatedArray = true;
  }
  GenerateBlocks(*c);
  c->meshDirty = true;
  return c;
}

// Keeps the task id so that CollectGeneratedChunks or FinishPendingTasks fetches it later.
void StartGenerate(Chunk* c, bool) {
  WorldGen::TASK_generateContainer work;
  work.chunk = c;
  generateTasks.push_back(zel::Task::Start(work));
}

namespace {
// needsGeneration is cleared before the task starts, so each chunk is started at most once,
// however often it is bound again.
void BindSlot(ChunkRegionSlot* slot, const zel::Vector3Int& origin) {
  Chunk* c = GetChunk(origin.x + slot->gridPos.x, origin.y + slot->gridPos.y, origin.z + slot->gridPos.z);
  slot->AttachChunk(c);
  if (c->needsGeneration && (slot->isEdge & 1) == 0) {
    c->needsGeneration = false;
    StartGenerate(c, false);
  }
}
} // namespace

// Visits (2e + 1) slots per axis, so an extent of 1 on every axis gives 27 slots. Each slot is
// bound to the chunk at the current originChunk.
void BuildSlotGrid(bool withObjects) {
  for (int x = -viewExtent.x; x <= viewExtent.x; ++x)
    for (int y = -viewExtent.y; y <= viewExtent.y; ++y)
      for (int z = -viewExtent.z; z <= viewExtent.z; ++z) {
        ChunkRegionSlot* slot = GetSlot(x, y, z);
        slot->isEdge = IsEdgeOffset(x, y, z) ? 1 : 0;
        slotList.push_back(slot);
        if (withObjects)
          slot->Init(x, y, z);
        else
          slot->gridPos = {x, y, z};
        BindSlot(slot, originChunk);
      }
}

// The origin corner is subtracted in double before narrowing, so floats stay precise near the
// player: w.x = 70 with origin 2 gives 6.
zel::Vector3 ToLocal(const zel::Vector3d& w) {
  return {float(w.x - 32.0 * originChunkD.x), float(w.y - 32.0 * originChunkD.y), float(w.z - 32.0 * originChunkD.z)};
}

// All slots are rebound only when the origin chunk changed. The body is placed at the local
// position on every call.
bool UpdateOrigin(const zel::Vector3d& p, zel::Object3D* body) {
  const zel::Vector3Int o{OriginOf(p.x), OriginOf(p.y), OriginOf(p.z)};
  originChunkD = {double(o.x), double(o.y), double(o.z)};
  const zel::Vector3 local = ToLocal(p);
  const bool moved = !(o == originChunk);
  if (moved) {
    originChunk = o;
    for (ChunkRegionSlot* slot : slotList)
      BindSlot(slot, o);
  }
  if (body != nullptr) body->SetPosition(local.x, local.y, local.z);
  return moved;
}

// ---- meshing ----

void CollectGeneratedChunks() {
  size_t i = 0;
  while (i < generateTasks.size()) {
    if (!zel::Task::IsDone(generateTasks[i])) {
      ++i;
      continue;
    }
    auto* c = static_cast<Chunk*>(zel::Task::FetchResult(generateTasks[i]));
    generateTasks.erase(generateTasks.begin() + std::ptrdiff_t(i));
    if (c == nullptr) continue;
    c->meshDirty = true;
    chunksToMesh.push_back(c);
  }
}

// Manhattan distance with y weighted by 0.2, so horizontal neighbours come first. Chunk (3, 5, -1)
// seen from (0, 0, 0) scores 3 + 1 + 1 = 5.
float ChunkPriority(const Chunk& c, const zel::Vector3Int& o) {
  return float(std::abs(c.position.x - o.x)) + std::fabs(0.2f * float(c.position.y - o.y)) +
         float(std::abs(c.position.z - o.z));
}

bool ChunkPriorityLess(const Chunk* a, const Chunk* b) { return a->priority < b->priority; }

// Holds only blockLock while building meshData. ApplyChunkMesh turns it into the mesh later, on
// the main thread.
void* Chunk::TaskContainer_GenerateChunkMesh::Run(TaskContainer_GenerateChunkMesh* work) {
  Chunk* c = work->chunk;
  std::lock_guard lock(c->blockLock);
  c->meshData = GenerateChunkMesh(*c, true);
  return c;
}

// Starts up to meshBudget tasks for the nearest chunks and fetches each result within this call.
// The mesh is applied and pushed to the chunk's slot. With a budget of 7 and 20 queued, 7 are
// meshed and 13 wait for the next frame.
void DispatchChunkMeshing() {
  for (Chunk* c : chunksToMesh)
    c->priority = ChunkPriority(*c, originChunk);
  std::sort(chunksToMesh.begin(), chunksToMesh.end(), ChunkPriorityLess);
  const size_t limit = meshBudget > 0 ? std::min(size_t(meshBudget), chunksToMesh.size()) : chunksToMesh.size();
  std::vector<int64_t> batch;
  batch.reserve(limit);
  for (size_t k = 0; k < limit; ++k) {
    Chunk::TaskContainer_GenerateChunkMesh work;
    work.chunk = chunksToMesh[k];
    batch.push_back(zel::Task::Start(work));
  }
  for (int64_t id : batch) {
    auto* c = static_cast<Chunk*>(zel::Task::FetchResult(id));
    if (c == nullptr) continue;
    ApplyChunkMesh(*c);
    c->meshDirty = false;
    if (c->slot != nullptr && c->slot->object != nullptr && c->slot->object->GetRendererCount() > 0)
      c->slot->object->GetRenderer(0)->SetMesh(c->mesh);
  }
  chunksToMesh.erase(chunksToMesh.begin(), chunksToMesh.begin() + std::ptrdiff_t(limit));
}

// ---- shutdown ----

void FinishPendingTasks() {
  for (int64_t id : generateTasks)
    zel::Task::FetchResult(id);
  generateTasks.clear();
}

void ReleaseSlots() {
  for (ChunkRegionSlot* slot : slotList)
    slot->Release();
  slotList.clear();
}

// Outstanding generation is collected first because those tasks write into the chunks about to be
// deleted. Resetting the origin lets a later BuildSlotGrid start again at chunk 0.
void FreeChunkMap() {
  FinishPendingTasks();
  chunksToMesh.clear();
  // No slot may keep pointing at a chunk that is gone.
  for (ChunkRegionSlot& slot : slotGrid) slot.chunk = nullptr;
  std::lock_guard lock(chunkMapMutex);
  for (ChunkRegion* region : regions) {
    for (Chunk*& c : region->chunks) {
      delete c;
      c = nullptr;
    }
    delete region;
  }
  regions.clear();
  originChunk = {};
  originChunkD = {};
}

} // namespace quarnite

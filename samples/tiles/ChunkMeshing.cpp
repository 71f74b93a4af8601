// Chunk meshing and its tasks (see ChunkMeshing.h).
#include "samples/tiles/ChunkMeshing.h"

#include "Engine/assets/ImageLoaders.h"
#include "Engine/assets/Texture.h"
#include "Engine/core/Log.h"
#include "Engine/core/Task.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Object.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "samples/tiles/Messages.h"
#include "samples/tiles/TileTypes.h"

#include <algorithm>
#include <memory>

namespace jex {

zel::VertexStructure chunkVertexStructure(28, zel::POSITION_0, zel::UV_0, zel::INT, zel::INT);
std::vector<int64_t> pendingMeshTasks;
zel::sptr<zel::Texture*> stoneTexture;

chunk::MeshPart<> partPosZ(PosZ), partNegZ(NegZ), partNegX(NegX), partPosX(PosX), partNegY(NegY);
chunk::CapPart partTop(PosY), partFloor(Floor);

namespace {

using zel::Vector2;
using zel::Vector2Int;
using zel::Vector3;

// Texture coordinates of corners 0 to 3, and of a cap's centre.
const Vector2 cornerUv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
const Vector2 centreUv{0.5f, 0.5f};

std::vector<ChunkVertex> Corners(const Vector3 (&p)[4], const Vector2Int (&c)[4]) {
  std::vector<ChunkVertex> list;
  for (int i = 0; i < 4; ++i)
    list.emplace_back(p[i], cornerUv[i], c[i]);
  return list;
}

template <typename Part> void FillPart(Part& part, std::vector<ChunkVertex> vertices, std::vector<uint32_t> indices) {
  part.SetVertices(vertices);
  part.SetIndices(indices);
}

} // namespace

void BuildMeshParts() {
  const float h = 0.5f;
  const std::vector<uint32_t> wound = {2, 1, 0, 2, 3, 1};
  const std::vector<uint32_t> straight = {0, 1, 2, 1, 3, 2};
  const std::vector<uint32_t> fan = {4, 1, 0, 4, 3, 1, 4, 2, 3, 4, 0, 2};
  FillPart(partPosZ, Corners({{-h, h, h}, {h, h, h}, {-h, -h, h}, {h, -h, h}}, {{0, 1}, {1, 1}, {0, 1}, {1, 1}}),
           wound);
  FillPart(partNegZ, Corners({{-h, h, -h}, {h, h, -h}, {-h, -h, -h}, {h, -h, -h}}, {{0, 0}, {1, 0}, {0, 0}, {1, 0}}),
           straight);
  FillPart(partNegX, Corners({{-h, h, -h}, {-h, h, h}, {-h, -h, -h}, {-h, -h, h}}, {{0, 0}, {0, 1}, {0, 0}, {0, 1}}),
           wound);
  FillPart(partPosX, Corners({{h, h, -h}, {h, h, h}, {h, -h, -h}, {h, -h, h}}, {{1, 0}, {1, 1}, {1, 0}, {1, 1}}),
           straight);
  std::vector<ChunkVertex> top =
      Corners({{-h, h, -h}, {h, h, -h}, {-h, h, h}, {h, h, h}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  top.emplace_back(Vector3(0, h, 0), centreUv, Vector2Int(topCapMarker, topCapMarker));
  FillPart(partTop, top, fan);
  std::vector<ChunkVertex> floor =
      Corners({{-h, -h, -h}, {h, -h, -h}, {-h, -h, h}, {h, -h, h}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  floor.emplace_back(Vector3(0, -h, 0), centreUv, Vector2Int(floorCapMarker, floorCapMarker));
  FillPart(partFloor, floor, fan);
  FillPart(partNegY, Corners({{-h, -h, -h}, {h, -h, -h}, {-h, -h, h}, {h, -h, h}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}),
           straight);
}

void InitChunkMeshing() {
  zel::PipelineSettings settings;
  settings.vertexStructure = &chunkVertexStructure;
  zel::AddPipeline("chunk", "chunk", &settings);
  stoneTexture = zel::Resources::Load_Texture("stone.png", zel::textureFilterNearest, nullptr);
  BuildMeshParts();
}

ChunkMeshData Chunk::GenerateMesh(const task_GenMesh& work) {
  const Chunk& c = *work.chunk;
  ChunkMeshData data;
  data.chunk = work.chunk;
  data.vertices.reserve(4000);
  data.indices.reserve(6000);
  uint32_t v = 0, n = 0;
  auto isWall = [&c](int x, int y) { return GetTileType(c.GetTile(uint32_t(x), uint32_t(y)))->IsWall(); };
  auto append = [&](const auto& part, const Vector3& offset, const Vector2Int& tile) {
    std::remove_cvref_t<decltype(part)>::AppendIndices(part, data.indices, v, n);
    std::remove_cvref_t<decltype(part)>::AppendVertices(part, data.vertices, offset, tile, v);
  };
  for (int y = 0; y < chunkSize; ++y)
    for (int x = 0; x < chunkSize; ++x) {
      const Vector3 offset(float(x), 0, float(y));
      const Vector2Int tile(x, y);
      if (!isWall(x, y)) {
        append(partFloor, offset, tile);
        continue;
      }
      if (!isWall(x, y + 1)) append(partPosZ, offset, tile);
      if (!isWall(x, y - 1)) append(partNegZ, offset, tile);
      if (!isWall(x - 1, y)) append(partNegX, offset, tile);
      if (!isWall(x + 1, y)) append(partPosX, offset, tile);
      append(partTop, offset, tile);
    }
  return data;
}

void* Chunk::task_GenMesh::Run(task_GenMesh* work) { return new ChunkMeshData(GenerateMesh(*work)); }

void StartMeshTasks() {
  for (Chunk* c : chunks) {
    if (!c->meshDirty || c->meshTask >= 0) continue;
    c->meshDirty = false;
    c->meshTask = zel::Task::Start(Chunk::task_GenMesh{c});
    pendingMeshTasks.push_back(c->meshTask);
  }
}

void CollectMeshTasks() {
  for (size_t i = 0; i < pendingMeshTasks.size();) {
    const int64_t id = pendingMeshTasks[i];
    if (!zel::Task::IsDone(id)) {
      ++i;
      continue;
    }
    pendingMeshTasks.erase(pendingMeshTasks.begin() + std::ptrdiff_t(i));
    std::unique_ptr<ChunkMeshData> data(static_cast<ChunkMeshData*>(zel::Task::FetchResult(id)));
    if (!data) continue;
    Chunk& c = *data->chunk;
    c.meshTask = -1;
    // The copying setters: the arrays stay the task result's.
    c.mesh->SetVertices(static_cast<const void*>(data->vertices.data()), int(data->vertices.size()),
                        chunkVertexStructure);
    c.mesh->SetIndices(static_cast<const unsigned int*>(data->indices.data()), unsigned(data->indices.size()));
    c.mesh->Apply(true);
    if (c.slot != nullptr && c.slot->object != nullptr && !c.slot->object->renderers.empty())
      c.slot->object->renderers[0]->SetMesh(c.mesh);
  }
}

void WaitForMeshTasks() {
  for (int64_t id : pendingMeshTasks) {
    std::unique_ptr<ChunkMeshData> data(static_cast<ChunkMeshData*>(zel::Task::FetchResult(id)));
    if (data) data->chunk->meshTask = -1;
  }
  pendingMeshTasks.clear();
}

void ReleaseChunkMeshing() { stoneTexture.Delete(); }

} // namespace jex

namespace chunk {

template <size_t V, size_t I> void MeshPart<V, I>::SetVertices(const std::vector<jex::ChunkVertex>& list) {
  if (list.size() != V) zel::FatalError(jex::messages::wrongVertexCount);
  std::copy(list.begin(), list.end(), vertices);
}

template <size_t V, size_t I> void MeshPart<V, I>::SetIndices(const std::vector<uint32_t>& list) {
  if (list.size() != I) zel::FatalError(jex::messages::wrongIndexCount);
  std::copy(list.begin(), list.end(), indices);
}

template struct MeshPart<4, 6>;
template struct MeshPart<5, 12>;

} // namespace chunk

// Tile chunks, their slots and the world look-ups (see Chunk.h).
#include "samples/tiles/Chunk.h"

#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Object.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "samples/tiles/ChunkMeshing.h"
#include "samples/tiles/TileTypes.h"

#include <algorithm>

namespace jex {

std::array<ChunkSlot, slotGridSide * slotGridSide> chunkSlots;
std::vector<Chunk*> chunks;
zel::Vector2Int playerChunk;

Chunk::Chunk(int cx, int cy)
    : lightData(size_t(lightGridCount), 0.0f), position(cx, cy), tiles(new uint16_t[chunkTileCount]) {
  mesh = zel::sptr<zel::Mesh*>(new zel::Mesh());
  zel::Graphics::CreateBuffer(lightGridBytes, lightBuffer, zel::BufferType::UniformHost);
  zel::Graphics::BufferData(lightBuffer, 0, lightGridBytes, lightData.data());
  material = zel::sptr<zel::Material*>(new zel::Material(zel::GetPipeline("chunk")));
  material->SetTexture("mainTex", stoneTexture, true);
  material->SetBuffer("LightData", &lightBuffer);
}

Chunk::~Chunk() {
  // The material points at the light buffer: it goes first.
  material = nullptr;
  mesh = nullptr;
  if (!lightBuffer.IsNull()) zel::Graphics::FreeBuffer(lightBuffer);
}

void Chunk::Fill(uint16_t id) { std::fill(tiles.get(), tiles.get() + chunkTileCount, id); }

void Chunk::RebuildColliders() {
  colliders.clear();
  const float baseX = float(chunkSize * position.x);
  const float baseY = float(chunkSize * position.y);
  for (int y = 0; y < chunkSize; ++y)
    for (int x = 0; x < chunkSize; ++x) {
      if (!GetTileType(tiles[TileIndex(x, y)])->solid) continue;
      const float wx = float(x) + baseX, wy = float(y) + baseY;
      colliders.emplace_back(zel::Vector3(wx - 0.5f, 0, wy - 0.5f), zel::Vector3(wx + 0.5f, 1, wy + 0.5f));
    }
  // The ground spans 65 tiles, half a tile past each edge.
  colliders.emplace_back(zel::Vector3(baseX - 0.5f, -1, baseY - 0.5f),
                         zel::Vector3(float(chunkSize * (position.x + 1)) + 0.5f, 0,
                                      float(chunkSize * (position.y + 1)) + 0.5f));
  colliderRefs.resize(colliders.size());
  for (size_t i = 0; i < colliders.size(); ++i)
    colliderRefs[i] = &colliders[i];
}

void Chunk::MarkChanged() {
  meshDirty = true;
  RebuildColliders();
}

void Chunk::UploadLightData() { zel::Graphics::BufferData(lightBuffer, 0, lightGridBytes, lightData.data()); }

void ChunkSlot::Init(int cx, int cy) {
  coords = {cx, cy};
  object = zel::Object3D::Create("unnamed object");
  object->SetPosition(float(chunkSize * cx), 0.5f, float(chunkSize * cy));
  object->AddComponent<zel::Renderer3D>();
}

void ChunkSlot::Bind(Chunk* newChunk) {
  if (chunk != nullptr) chunk->slot = nullptr;
  newChunk->slot = this;
  chunk = newChunk;
  if (object == nullptr || object->renderers.empty()) return;
  object->renderers[0]->SetMesh(newChunk->mesh);
  object->renderers[0]->SetMaterial(newChunk->material);
}

Chunk* FindChunk(int cx, int cy) {
  const zel::Vector2Int c(cx, cy);
  for (Chunk* chunk : chunks)
    if (chunk->position == c) return chunk;
  return nullptr;
}

const TileType* GetTileAt(int x, int y) {
  const zel::Vector2Int c = WorldToChunk(x, y);
  const zel::Vector2Int l(x - chunkSize * c.x, y - chunkSize * c.y);
  // The centre chunk and its ring: (0, 0), (-1, 0), (-1, -1), (0, -1), (1, -1), (1, 0), (1, 1), (0, 1), (-1, 1).
  static constexpr int nearSlots[] = {12, 7, 6, 11, 16, 17, 18, 13, 8};
  for (int k : nearSlots) {
    const Chunk* chunk = chunkSlots[size_t(k)].chunk;
    if (chunk != nullptr && chunk->position == c) return GetTileType(chunk->GetTile(uint32_t(l.x), uint32_t(l.y)));
  }
  for (const Chunk* chunk : chunks)
    if (chunk->position == c && chunk->tiles) return GetTileType(chunk->GetTile(uint32_t(l.x), uint32_t(l.y)));
  return GetTileType(tileOutside);
}

} // namespace jex

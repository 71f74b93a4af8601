// zel::BatchRenderer: many meshes of one vertex layout and one material merged
// into a single mesh drawn with one draw call. Meshes are appended on the CPU
// (optionally moved, scaled and rotated on the way in: positions only, other
// attributes are copied unchanged) and Apply hands the merged arrays to the
// renderer's own zel::Mesh for upload. A renderable of kind 0 with its own
// transform (a GPU slot, uploaded by UploadBatchRendererTransforms once per
// frame), in its scene's renderable and batch-renderer lists.
//
// Storage grows in steps (100000 vertex bytes, 25000 index bytes) so that
// appending many small meshes reallocates rarely. A mesh of another layout is
// converted first (zel::Mesh::ToVertexStructure); its vertices are laid out at
// the renderer's declared stride (padding zeroed), so nothing is read past the
// converted data.
//
// Known limits: main thread only. Create binds the material through
// IRenderable::SetMaterial (the transform's ZEL_TRANSFORM set and, with
// lighting on, the lighting set). Taking-over setters need new[] arrays.
#pragma once

#include "Engine/core/Quaternion.h"
#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/render/Renderable.h"
#include "Engine/vulkan/VertexStructure.h"
#include "Engine/scene/Transform3D.h"

#include <cstdint>
#include <memory>

namespace zel {

class Material;
class Mesh;

class BatchRenderer final : public IRenderable {
public:
  static constexpr uint64_t vertexGrowthStep = 100000; // bytes
  static constexpr uint64_t indexGrowthStep = 25000;   // bytes (6250 indices)

  static sptr<BatchRenderer*> Create(uint64_t vertexByteCapacity, uint64_t indexCapacity, sptr<Material*> material);

  BatchRenderer(uint64_t vertexByteCapacity, uint64_t indexCount);
  BatchRenderer(const BatchRenderer&) = delete;
  BatchRenderer& operator=(const BatchRenderer&) = delete;
  ~BatchRenderer();

  // Appends the mesh's vertices and indices (offset to the vertices already
  // held), placed by position, scale and rotation. A mesh without data in
  // system memory is refused with an error line.
  void AddMesh(sptr<Mesh*> source, const Vector3& position, const Vector3& scale, const Quaternion& rotation);
  void AddMesh(sptr<Mesh*> source) { AddMesh(std::move(source), Vector3(0, 0, 0), Vector3(1, 1, 1), Quaternion()); }
  // Uploads what changed through the own mesh (nothing when nothing is dirty).
  void Apply();

  // Adopt an array from new[] as the whole storage; the used size stays.
  void SetVertexData(uint8_t* data, uint64_t bytes);
  void SetIndexData(uint32_t* data, uint64_t count);
  uint8_t* GetVertexData() const { return vertices.get(); }
  uint32_t* GetIndexData() const { return indices.get(); }

  void AppendVertexBytes(uint64_t bytes, const void* source);
  void AppendIndices(uint64_t count, const uint32_t* source) { AppendIndicesWithOffset(count, source, 0); }
  void ClearVertices();
  void ClearIndices();
  void Clear();
  // Reallocate to exactly the used size.
  void ShrinkVertices();
  void ShrinkIndices();

  uint64_t GetVertexBytes() const { return vertexBytesUsed; }
  uint64_t GetVertexCapacity() const { return vertexCapacity; }
  uint64_t GetIndexCount() const { return indicesUsed; }
  uint64_t GetIndexCapacity() const { return indexCapacity; }
  bool VerticesDirty() const { return verticesDirty; }
  bool IndicesDirty() const { return indicesDirty; }
  const VertexStructure* GetVertexStructure() const { return structure; }
  // The layout of the merged vertices (null: the default one); set it before
  // appending: bytes already held are not converted.
  void SetVertexStructure(const VertexStructure* layout) { structure = layout ? layout : &DefaultVertexStructure; }

  int32_t batchIndex = 0; // position in the scene's batch-renderer list
  Transform3D ownTransform{true};

private:
  void AppendIndicesWithOffset(uint64_t count, const uint32_t* source, uint32_t offset);
  // Room for `needed` bytes at least, rounded up to the step.
  void ReserveVertexBytes(uint64_t needed);
  void ReserveIndices(uint64_t needed);

  const VertexStructure* structure = &DefaultVertexStructure;
  std::unique_ptr<uint8_t[]> vertices;
  uint64_t vertexCapacity = 0;
  uint64_t vertexBytesUsed = 0;
  std::unique_ptr<uint32_t[]> indices;
  uint64_t indexCapacity = 0;
  uint64_t indicesUsed = 0;
  bool verticesDirty = false;
  bool indicesDirty = false;
};

// The frame loop's stage: uploads the changed transforms of every scene's batch renderers.
void UploadBatchRendererTransforms();

} // namespace zel

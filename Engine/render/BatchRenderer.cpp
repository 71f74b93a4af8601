// zel::BatchRenderer: growth of the merged arrays, mesh appends and upload
// (see BatchRenderer.h).
#include "Engine/render/BatchRenderer.h"

#include "Engine/core/Log.h"
#include "Engine/core/Zel.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/detail/Messages.h"
#include "Engine/scene/Scene.h"
#include "Engine/scene/Transform.h"

#include <algorithm>
#include <cstring>

namespace zel {

namespace msg = messages::render;

namespace {
// Integer round-up to a multiple of `step`, which must not be 0: RoundUp(130000, 100000) = 229999
// / 100000 * 100000 = 200000, and RoundUp(0, step) = 0.
uint64_t RoundUp(uint64_t value, uint64_t step) { return (value + step - 1) / step * step; }

// Sum of the attribute sizes alone, without the padding a declared stride may add; AddMesh uses it
// as the per-vertex step of a converted copy.
unsigned AttributeBytes(const VertexStructure& layout) {
  unsigned sum = 0;
  for (VertexAttribute id : layout.attributes) sum += VertexAttributeSize(id);
  return sum;
}
} // namespace

sptr<BatchRenderer*> BatchRenderer::Create(uint64_t vertexByteCapacity, uint64_t indexCapacity,
                                           sptr<Material*> material) {
  // The scene list only learns of the renderer after the material is bound; batchIndex then holds
  // its place there, which the destructor uses to erase it.
  sptr<BatchRenderer*> handle(new BatchRenderer(vertexByteCapacity, indexCapacity));
  // Binds the own transform's slot to the material's ZEL_TRANSFORM set, so the batch can be drawn.
  handle->IRenderable::SetMaterial(std::move(material));
  if (handle->scene != nullptr) PushIndexed(handle->scene->batchRenderers, handle, handle->batchIndex);
  return handle;
}

BatchRenderer::BatchRenderer(uint64_t vertexByteCapacity, uint64_t indexCount) {
  // The scene is the one bound when the renderer is built, and it is kept for the renderer's life.
  scene = Zel::GetBoundScene();
  ownTransform.SetGpuDirty(true); // the first frame uploads its matrix
  Setup(&ownTransform, Mesh3D);
  // A capacity of 0 leaves the array null; the first append allocates it through the Reserve
  // methods.
  if (vertexByteCapacity != 0) {
    vertices = std::make_unique<uint8_t[]>(vertexByteCapacity);
    vertexCapacity = vertexByteCapacity;
  }
  if (indexCount != 0) {
    indices = std::make_unique<uint32_t[]>(indexCount);
    indexCapacity = indexCount;
  }
  mesh = sptr<Mesh*>(new Mesh());
  // This holds until Create binds the caller's material.
  material = materialDefaults.errorMaterial;
}

BatchRenderer::~BatchRenderer() {
  vertices.reset();
  indices.reset();
  // Passes the batchIndex member so that EraseIndexed can reach the index field of the list's
  // entries.
  if (scene != nullptr) scene->EraseIndexed(scene->batchRenderers, this, batchIndex, &BatchRenderer::batchIndex);
}

void BatchRenderer::ReserveVertexBytes(uint64_t needed) {
  if (needed <= vertexCapacity) return;
  // From capacity 0, needing 36 bytes gives 100000. Because `capacity` always exceeds the old
  // capacity, the min copies the whole old array, including bytes past the used size.
  const uint64_t capacity = RoundUp(needed, vertexGrowthStep);
  auto grown = std::make_unique<uint8_t[]>(capacity);
  if (vertices) std::memcpy(grown.get(), vertices.get(), std::min(vertexCapacity, capacity));
  vertices = std::move(grown);
  vertexCapacity = capacity;
}

void BatchRenderer::ReserveIndices(uint64_t needed) {
  if (needed <= indexCapacity) return;
  // The step is in bytes, so the count is turned into bytes and back: 7000 indices are 28000
  // bytes, which round up to 50000 bytes, giving 12500 indices.
  const uint64_t capacity = RoundUp(needed * 4, indexGrowthStep) / 4;
  auto grown = std::make_unique<uint32_t[]>(capacity);
  if (indices) std::memcpy(grown.get(), indices.get(), std::min(indexCapacity, capacity) * 4);
  indices = std::move(grown);
  indexCapacity = capacity;
}

void BatchRenderer::AppendVertexBytes(uint64_t bytes, const void* source) {
  ReserveVertexBytes(vertexBytesUsed + bytes);
  // Zero bytes skip the copy, so `source` may then be null, but the vertices are still marked
  // dirty. Unlike AddMesh, nothing here aligns to the stride.
  if (bytes != 0) std::memcpy(vertices.get() + vertexBytesUsed, source, bytes);
  vertexBytesUsed += bytes;
  verticesDirty = true;
}

void BatchRenderer::AppendIndicesWithOffset(uint64_t count, const uint32_t* source, uint32_t offset) {
  ReserveIndices(indicesUsed + count);
  // AddMesh passes the first new vertex as `offset`, so a source's 0-based indices point at its
  // own appended vertices. The sum wraps as uint32_t.
  for (uint64_t i = 0; i < count; ++i) indices[indicesUsed + i] = source[i] + offset;
  indicesUsed += count;
  indicesDirty = true;
}

void BatchRenderer::SetVertexData(uint8_t* data, uint64_t bytes) {
  // The old array is freed, and the adopted one will later be freed with delete[]. The used size
  // is clamped so it never exceeds the new capacity.
  vertices.reset(data);
  vertexCapacity = bytes;
  vertexBytesUsed = std::min(vertexBytesUsed, bytes);
  verticesDirty = true;
}

void BatchRenderer::SetIndexData(uint32_t* data, uint64_t count) {
  indices.reset(data);
  indexCapacity = count;
  indicesUsed = std::min(indicesUsed, count);
  indicesDirty = true;
}

void BatchRenderer::ClearVertices() {
  // The storage and its capacity are kept; only the used size drops.
  vertexBytesUsed = 0;
  verticesDirty = true;
}

void BatchRenderer::ClearIndices() {
  indicesUsed = 0;
  indicesDirty = true;
}

void BatchRenderer::Clear() {
  ClearVertices();
  ClearIndices();
}

void BatchRenderer::ShrinkVertices() {
  // Used size 0 yields a zero-length array. The dirty flags are left alone because the used
  // contents do not change.
  auto exact = std::make_unique<uint8_t[]>(vertexBytesUsed);
  if (vertexBytesUsed != 0) std::memcpy(exact.get(), vertices.get(), vertexBytesUsed);
  vertices = std::move(exact);
  vertexCapacity = vertexBytesUsed;
}

void BatchRenderer::ShrinkIndices() {
  auto exact = std::make_unique<uint32_t[]>(indicesUsed);
  if (indicesUsed != 0) std::memcpy(exact.get(), indices.get(), indicesUsed * 4);
  indices = std::move(exact);
  indexCapacity = indicesUsed;
}

void BatchRenderer::AddMesh(sptr<Mesh*> source, const Vector3& position, const Vector3& scale,
                            const Quaternion& rotation) {
  // Only meshes whose data stays in system memory can be read here; a null handle gets the same
  // error.
  if (source == nullptr || !source->KeepsDataInSystemMemory()) {
    PrintError(msg::batchMeshWithoutData);
    return;
  }
  const VertexStructure* sourceLayout = source->GetVertexStructure();
  // Pointer equality or equal layouts count as the same. A null source layout that is not the
  // renderer's pointer is converted.
  const bool same = sourceLayout == structure || (sourceLayout != nullptr && *sourceLayout == *structure);
  // The bytes each source vertex holds: its mesh's stride, or for a converted
  // copy the attributes the conversion wrote.
  uint64_t step = source->GetStride();
  if (!same) {
    source = source->ToVertexStructure(*structure);
    // A failed conversion appends nothing.
    if (source == nullptr) return;
    step = AttributeBytes(*structure);
  }
  const uint64_t stride = structure->stride;
  // A negative vertex count is treated as 0.
  const uint64_t count = source->GetVertexCount() > 0 ? static_cast<uint64_t>(source->GetVertexCount()) : 0;
  if (stride == 0 || source->GetVertexData() == nullptr || count == 0) return;
  // Rounds down to whole vertices. With 100 bytes used and stride 32, the mesh starts at vertex 3
  // (byte 96), overwriting 4 loose bytes left by AppendVertexBytes.
  const uint64_t firstVertex = vertexBytesUsed / stride;
  const uint64_t start = firstVertex * stride;
  ReserveVertexBytes(start + count * stride);
  uint8_t* out = vertices.get() + start;
  const uint8_t* in = source->GetVertexData();
  if (step == stride) {
    std::memcpy(out, in, count * stride);
  } else {
    // For example, a step of 24 against a stride of 32 copies 24 bytes of each vertex and zeroes
    // the remaining 8.
    const uint64_t copied = std::min(step, stride);
    for (uint64_t v = 0; v < count; ++v) {
      std::memcpy(out + v * stride, in + v * step, copied);
      std::memset(out + v * stride + copied, 0, stride - copied);
    }
  }
  vertexBytesUsed = start + count * stride;
  verticesDirty = true;
  // A mesh without indices adds vertices only, which Apply will not draw until indices exist.
  if (source->GetIndexData() != nullptr && source->GetIndexCount() != 0)
    AppendIndicesWithOffset(source->GetIndexCount(), source->GetIndexData(), static_cast<uint32_t>(firstVertex));

  const bool placed = !(position == Vector3(0, 0, 0)) || !(scale == Vector3(1, 1, 1)) ||
                      rotation.x != 0 || rotation.y != 0 || rotation.z != 0 || rotation.w != 1;
  const int positionAt = structure->OffsetOf(POSITION_0);
  // Positions are moved only when the layout has POSITION_0 and its three floats (12 bytes) fit
  // inside the stride.
  if (!placed || positionAt < 0 || static_cast<uint64_t>(positionAt) + 12 > stride) return;
  Transform place;
  place.SetPosition(position);
  place.SetScale(scale);
  place.SetRotation(rotation);
  for (uint64_t v = 0; v < count; ++v) {
    uint8_t* p = out + v * stride + positionAt;
    Vector3 point;
    std::memcpy(&point, p, 12);
    // Only the newly appended vertices are transformed, by the world matrix built from the
    // position, scale and rotation just set.
    point = place.worldMatrix * point;
    std::memcpy(p, &point, 12);
  }
}

void BatchRenderer::Apply() {
  // Taken before the flags below are reset, so the upload step further down still knows something
  // changed.
  const bool changed = verticesDirty || indicesDirty;
  const uint64_t stride = structure->stride;
  if (verticesDirty) {
    verticesDirty = false;
    // Trailing bytes that do not fill a whole vertex are left out of the upload.
    const uint64_t count = stride != 0 ? vertexBytesUsed / stride : 0;
    if (count == 0)
      mesh->SetVertices(static_cast<const void*>(nullptr), 0, *structure);
    else if (structure == &DefaultVertexStructure)
      mesh->SetVertices(reinterpret_cast<const Vertex*>(vertices.get()), static_cast<unsigned>(count));
    else
      mesh->SetVertices(static_cast<const void*>(vertices.get()), static_cast<int>(count), *structure);
  }
  if (indicesDirty) {
    indicesDirty = false;
    const unsigned count = static_cast<unsigned>(indicesUsed);
    if (count == 0)
      mesh->SetIndices(static_cast<const unsigned*>(nullptr), count);
    else
      mesh->SetIndices(static_cast<const unsigned*>(indices.get()), count);
  }
  if (!changed) return;
  // The mesh is cleared when either array is empty, so vertices without indices draw nothing.
  if (mesh->GetVertexCount() == 0 || mesh->GetIndexCount() == 0) {
    mesh->Clear(); // nothing to draw: no buffers
    return;
  }
  mesh->Apply(true);
}

void UploadBatchRendererTransforms() {
  // Null entries in a scene's list are skipped.
  for (Scene* scene : sceneList)
    for (const sptr<BatchRenderer*>& batch : scene->batchRenderers)
      if (batch != nullptr) batch->ownTransform.UploadGpuMatrix();
}

} // namespace zel

// zel::Mesh: setters, upload, bounds, copies and the vertex readers.
#include "Engine/render/Mesh.h"

#include "Engine/core/Log.h"
#include "Engine/core/Zel.h"
#include "Engine/render/detail/Messages.h"

#include <cstring>
#include <limits>
#include <string>

namespace zel {

namespace msg = messages::render;

namespace {

// The array comes from new[] even when size is 0, so the result is never null and can be handed to
// the taking-over setters; memcpy is skipped for size 0 so that a null source is never read.
uint8_t* CopyBytes(const void* source, size_t size) {
  auto* copy = new uint8_t[size];
  if (size > 0) std::memcpy(copy, source, size);
  return copy;
}

// Same as CopyBytes but for indices; count is widened to size_t before the multiply, so 2^30
// indices give 4 GiB rather than a wrapped 32-bit product.
unsigned int* CopyIndices(const unsigned int* source, unsigned count) {
  auto* copy = new unsigned int[count];
  if (count > 0) std::memcpy(copy, source, size_t{count} * sizeof(unsigned int));
  return copy;
}

} // namespace

// The member initialisers give a new mesh the default layout, no data, keepData true and only the
// empty bit set.
Mesh::Mesh() = default;

// flags starts at 0, so the empty bit is set again only when the source keeps no data; otherwise
// the copy shares the source's bounds and, with apply false, keeps them because Apply(false) does
// not recompute them.
Mesh::Mesh(const Mesh& other, bool apply) : stride(other.stride), flags(0) {
  if (!other.keepData) {
    PrintError(msg::copyWithoutData);
    SetEmpty(true);
    return;
  }
  bounds = other.bounds;
  TakeCopiesOf(other);
  if (apply) Apply(false);
}

// Only the parts the other mesh holds are replaced; the copied layout and bytes go through the
// taking-over SetVertices, which frees whatever layout this mesh owned before.
void Mesh::TakeCopiesOf(const Mesh& other) {
  if (other.vertexData != nullptr) {
    // A custom layout is duplicated so that each mesh deletes only its own; the shared default is
    // passed by address.
    VertexStructure* layout = other.HasCustomVertexStructure() && other.structure != nullptr
                                  ? new VertexStructure(*other.structure)
                                  : &DefaultVertexStructure;
    const size_t bytes = size_t(other.vertexCount) * other.stride;
    SetVertices(CopyBytes(other.vertexData.Get(), bytes), other.vertexCount, other.stride, layout);
  }
  if (other.indices != nullptr) SetIndices(CopyIndices(other.indices.Get(), other.indexCount), other.indexCount);
}

// The self check matters because TakeCopiesOf would otherwise drop this mesh's own layout while
// still copying from it.
Mesh& Mesh::operator=(const Mesh& other) {
  if (this == &other) return *this;
  if (!other.keepData) {
    PrintError(msg::assignWithoutData);
    vertexData = nullptr;
    indices = nullptr;
    DropOwnStructure();
    structure = &DefaultVertexStructure;
    SetEmpty(true);
    return *this;
  }
  TakeCopiesOf(other);
  Apply(true);
  return *this;
}

// Data and the owned layout go first; the GPU buffers are handed to Graphics::FreeBuffer only when
// they were created.
Mesh::~Mesh() {
  ReleaseData();
  DropOwnStructure();
  FreeIfCreated(vertexBuffer);
  FreeIfCreated(indexBuffer);
}

// Resetting to the default after the delete lets any number of later calls run without deleting
// twice.
void Mesh::DropOwnStructure() {
  if (structure != &DefaultVertexStructure && structure != nullptr) delete structure;
  structure = &DefaultVertexStructure;
}

void Mesh::ReleaseData() {
  vertexData = nullptr;
  indices = nullptr;
}

void Mesh::FreeIfCreated(vk::Buffer& buffer) {
  if (!buffer.IsNull()) Graphics::FreeBuffer(buffer);
}

// Passing the structure the mesh already uses keeps it alive, since the drop runs only for a
// different pointer; with data, e.g. 4 vertices at stride 32, the handle records 128 bytes.
void Mesh::SetVertices(void* data, int count, uint16_t newStride, VertexStructure* newStructure) {
  if (newStructure == nullptr) newStructure = &DefaultVertexStructure;
  if (count == 0 && data != nullptr) FatalError(msg::verticesCountZero);
  if (newStructure != structure) {
    DropOwnStructure();
    structure = newStructure;
  }
  // The null branch leaves stride as it was and only zeroes the count.
  if (data != nullptr) {
    vertexData = sptr<uint8_t*>(static_cast<uint8_t*>(data), size_t(count) * newStride);
    vertexCount = count;
    SetVerticesDirty(true);
    stride = newStride;
    dataPresent = true;
  } else {
    vertexData = nullptr;
    vertexCount = 0;
    SetVerticesDirty(true);
  }
}

// Even a copy of DefaultVertexStructure ends up as a heap layout, so HasCustomVertexStructure,
// which compares addresses, reports true while the custom flag stays false.
void Mesh::SetVertices(const void* data, int count, const VertexStructure& layout) {
  if (count == 0 && data != nullptr) FatalError(msg::verticesCountZeroWithData);
  if (data == nullptr) {
    vertexData = nullptr;
    vertexCount = 0;
    SetVerticesDirty(true);
    SetCustomVertexStructure(false);
    DropOwnStructure();
    return;
  }
  SetVerticesDirty(true);
  SetCustomVertexStructure(&layout != &DefaultVertexStructure);
  auto* copy = new VertexStructure(layout); // before dropping: the layout may be our own
  DropOwnStructure();
  // The byte count uses the copied layout's stride, so the caller's data must hold count × that
  // stride bytes.
  SetVertices(CopyBytes(data, size_t(count) * copy->stride), count, copy->stride, copy);
}

// Unlike the copying overload, this one sets the custom flag for every layout and marks the mesh
// empty when given null data.
void Mesh::SetVertices(void* data, int count, const VertexStructure& layout) {
  if (count == 0 && data != nullptr) FatalError(msg::verticesCountZeroWithData);
  if (data == nullptr) {
    vertexData = nullptr;
    vertexCount = 0;
    SetVerticesDirty(true);
    SetCustomVertexStructure(false);
    DropOwnStructure();
    SetEmpty(true);
    return;
  }
  SetVerticesDirty(true);
  SetCustomVertexStructure(true);
  auto* copy = new VertexStructure(layout);
  DropOwnStructure();
  SetVertices(data, count, copy->stride, copy);
}

// A null structure makes the mesh use the default layout with a stride of sizeof(Vertex).
void Mesh::SetVertices(const Vertex* vertices, unsigned count) {
  // Refused before the copy: a copy of no vertices would be left behind by the fatal error.
  if (count == 0) FatalError(msg::verticesCountZero);
  SetVertices(CopyBytes(vertices, size_t{count} * sizeof(Vertex)), static_cast<int>(count),
              static_cast<uint16_t>(sizeof(Vertex)), nullptr);
}

// A null array clears the indices and forces the count to 0 whatever count was passed; either way
// the indices are marked dirty for the next Apply.
void Mesh::SetIndices(unsigned int* const& newIndices, const unsigned& count) {
  if (count == 0 && newIndices != nullptr) FatalError(msg::indicesCountZero);
  indices = newIndices != nullptr ? sptr<unsigned int*>(newIndices, count) : sptr<unsigned int*>();
  indexCount = newIndices != nullptr ? count : 0;
  SetIndicesDirty(true);
}

void Mesh::SetIndices(const unsigned int* newIndices, const unsigned& count) {
  if (count == 0) FatalError(msg::indicesCountZero); // before the copy, as for the vertices
  SetIndices(CopyIndices(newIndices, count), count);
}

// The caller's pointer is nulled before the hand-over; the cast yields a temporary, which cannot
// bind to this overload's non-const reference, so the call reaches the take-over variant instead
// of recursing.
void Mesh::SetIndices(unsigned int*& newIndices, unsigned count) {
  unsigned int* const taken = newIndices;
  newIndices = nullptr;
  SetIndices(static_cast<unsigned int*>(taken), static_cast<const unsigned&>(count));
}

// Vertices are set before indices and both before Apply, so a single upload checks the indices
// against the new vertex count.
void Mesh::SetData(void* data, int count, int newStride, unsigned int* newIndices, const unsigned& newIndexCount,
                   VertexStructure* newStructure) {
  SetVertices(data, count, static_cast<uint16_t>(newStride), newStructure);
  SetIndices(static_cast<unsigned int*>(newIndices), newIndexCount);
  Apply(true);
}

// With 4 vertices, index 4 fails and is reported with its position k; indices 0 to 3 pass.
bool Mesh::IndicesWithinVertices() const {
  if (indices == nullptr) return true;
  const unsigned int* list = indices.Get();
  const auto limit = static_cast<unsigned>(vertexCount);
  for (unsigned k = 0; k < indexCount; ++k) {
    if (list[k] >= limit) {
      PrintError(msg::indexPastVerticesPrefix + std::to_string(k) + msg::indexPastVerticesMiddle +
                 std::to_string(list[k]) + msg::indexPastVerticesCount + std::to_string(vertexCount) +
                 msg::indexPastVerticesSuffix);
      return false;
    }
  }
  return true;
}

// Vertices are uploaded as stride × count bytes, e.g. 32 × 4 = 128, and indices as 4 bytes each,
// e.g. 6 indices give 24.
void Mesh::Apply(const bool& calculateBounds) {
  Zel::AssertMainThread(msg::applyContext);
  if (vertexData != nullptr) dataPresent = true;

  // Indices past the vertices would make the GPU read out of bounds: such a
  // mesh gets no index buffer and stays empty until its data is mended (the
  // indices stay dirty, so the next Apply tries again).
  bool indicesRefused = false;
  // The check runs only when something changed and both arrays are still in memory, because after
  // a release there is nothing left to read.
  if ((VerticesDirty() || IndicesDirty()) && indexCount > 0 && indices != nullptr && vertexData != nullptr)
    indicesRefused = !IndicesWithinVertices();

  // The old buffer is always freed first; a zero count leaves the vertex buffer null.
  if (VerticesDirty()) {
    FreeIfCreated(vertexBuffer);
    if (vertexCount != 0) {
      const uint32_t size = uint32_t(stride) * uint32_t(vertexCount);
      Graphics::CreateBuffer(size, vertexBuffer, BufferType::Vertex);
      Graphics::BufferData(vertexBuffer, 0, size, vertexData.Get());
    }
  }
  if (IndicesDirty() || indicesRefused) {
    FreeIfCreated(indexBuffer);
    if (indexCount != 0 && !indicesRefused) {
      const uint32_t size = 4u * indexCount;
      Graphics::CreateBuffer(size, indexBuffer, BufferType::Index);
      Graphics::BufferData(indexBuffer, 0, size, indices.Get());
    }
  }
  // A mesh without indices counts as empty, so vertices alone are never drawn.
  SetEmpty(vertexCount == 0 || indexCount == 0 || indicesRefused);
  // Bounds are computed before the release below, while the vertex bytes still exist.
  if (calculateBounds) CalculateBounds();
  SetVerticesDirty(false);
  SetIndicesDirty(indicesRefused);
  if (!keepData) {
    dataPresent = false;
    ReleaseData();
  }
}

// Positions are read as three floats at the POSITION_0 offset of each vertex; memcpy avoids
// unaligned float reads.
void Mesh::CalculateBounds() {
  if (!keepData && !dataPresent) {
    PrintError(msg::boundsWithoutData);
    return;
  }
  const int offset = structure != nullptr ? structure->OffsetOf(POSITION_0) : -1;
  if (offset < 0) {
    PrintWarning(msg::boundsWithoutPosition);
    return;
  }
  const float big = std::numeric_limits<float>::max();
  Vector3 min(big, big, big);
  Vector3 max(-big, -big, -big);
  const uint8_t* data = vertexData.Get();
  // With offset 0, stride 32 and 2 vertices, reads happen at 0 and 32 and stop at 64; with no
  // vertices min stays above max.
  const size_t end = size_t(stride) * size_t(vertexCount);
  if (data != nullptr && stride != 0) {
    for (size_t at = size_t(offset); at < end; at += stride) {
      float p[3];
      std::memcpy(p, data + at, sizeof p);
      if (p[0] < min.x) min.x = p[0];
      if (p[1] < min.y) min.y = p[1];
      if (p[2] < min.z) min.z = p[2];
      if (p[0] > max.x) max.x = p[0];
      if (p[1] > max.y) max.y = p[1];
      if (p[2] > max.z) max.z = p[2];
    }
  }
  bounds.SetFromMinMax(min, max);
}

// The dirty bits are left untouched, but the zero counts mean a later Apply uploads nothing.
void Mesh::Clear() {
  ReleaseData();
  vertexCount = 0;
  indexCount = 0;
  DropOwnStructure();
  SetEmpty(true);
  FreeIfCreated(vertexBuffer);
  FreeIfCreated(indexBuffer);
}

// ---- readers ----

std::vector<Vertex> Mesh::GetVertices() const {
  // The copy reads vertexCount × sizeof(Vertex) bytes, so it relies on the data's stride being
  // sizeof(Vertex).
  if (!keepData) {
    PrintError(msg::getVerticesWithoutData);
    return {};
  }
  if (HasCustomVertexStructure()) FatalError(msg::getVerticesCustom);
  std::vector<Vertex> out(static_cast<size_t>(vertexCount));
  if (!out.empty()) std::memcpy(out.data(), vertexData.Get(), out.size() * sizeof(Vertex));
  return out;
}

// A mesh without indices returns an empty list even for perVertex reads; vertices are stepped by
// the sum of the layout's attribute sizes, not by stride.
template <typename T>
std::vector<T> Mesh::ReadAttribute(bool perVertex, uint8_t base, uint8_t n, const char* error) const {
  if (!keepData) {
    PrintError(error);
    return {};
  }
  if (vertexCount == 0 || indexCount == 0 || vertexData == nullptr || structure == nullptr) return {};
  const auto wanted = static_cast<VertexAttribute>(base + (n > 9 ? 0 : n));
  size_t step = 0;
  int offset = -1;
  for (VertexAttribute a : structure->attributes) {
    if (a == wanted) offset = static_cast<int>(step); // the last match wins
    step += VertexAttributeSize(a);
  }
  if (offset < 0) return {};
  const uint8_t* data = vertexData.Get();
  // With a step of 32 and an offset of 24, vertex 3 is read at 3 × 32 + 24 = 120.
  auto read = [&](size_t vertex) {
    T value;
    std::memcpy(&value, data + vertex * step + size_t(offset), sizeof(T));
    return value;
  };
  std::vector<T> out;
  if (perVertex) {
    out.reserve(size_t(vertexCount));
    for (size_t i = 0; i < size_t(vertexCount); ++i)
      out.push_back(read(i));
  } else if (indices != nullptr) {
    out.reserve(indexCount);
    for (unsigned k = 0; k < indexCount; ++k)
      out.push_back(read(indices[k]));
  }
  return out;
}

std::vector<Vector3> Mesh::GetPositions(bool perVertex, uint8_t n) const {
  return ReadAttribute<Vector3>(perVertex, POSITION_0, n, msg::getPositionsWithoutData);
}

std::vector<Vector2> Mesh::GetUvs(bool perVertex, uint8_t n) const {
  return ReadAttribute<Vector2>(perVertex, UV_0, n, msg::getUvsWithoutData);
}

std::vector<Vector3> Mesh::GetNormals(bool perVertex, uint8_t n) const {
  return ReadAttribute<Vector3>(perVertex, NORMAL_0, n, msg::getNormalsWithoutData);
}

// Vector4 reads return nothing unless the custom-layout flag is set; results are appended to out,
// which is not cleared first.
template <typename T> void Mesh::Extract(std::vector<T>& out, uint8_t id) const {
  constexpr size_t width = sizeof(T) / sizeof(float);
  static_assert(width >= 2 && width <= 4 && sizeof(T) == width * sizeof(float));
  if (width == 4 && !CustomVertexStructureFlag()) return;
  if (!keepData) {
    PrintError(msg::extractWithoutData);
    return;
  }
  bool fits = false;
  // The id must belong to the range matching T's width, so asking for a UV id with Vector3 gives
  // nothing.
  if constexpr (width == 2) fits = id == VEC2 || (id >= UV_0 && id < NORMAL_0);
  if constexpr (width == 3) fits = id == VEC3 || (id >= POSITION_0 && id < UV_0) || (id >= NORMAL_0 && id < COLOR_0);
  if constexpr (width == 4) fits = id == VEC4 || (id >= COLOR_0 && id < COLOR_0 + 10);
  if (!fits || structure == nullptr) return;
  const int offset = structure->OffsetOf(static_cast<VertexAttribute>(id));
  if (offset < 0) return;
  const size_t size = VertexAttributeSize(static_cast<VertexAttribute>(id));
  // Unlike ReadAttribute this steps by the stored stride and checks the attribute fits; offset 24
  // with size 8 fits stride 32, offset 28 does not.
  if (stride < size_t(offset) + size) {
    PrintError(msg::extractStrideError);
    return;
  }
  const uint8_t* data = vertexData.Get();
  if (data == nullptr) return;
  out.reserve(size_t(vertexCount));
  for (size_t j = 0; j < size_t(vertexCount); ++j) {
    T value;
    std::memcpy(&value, data + size_t(offset) + j * stride, sizeof(T));
    out.push_back(value);
  }
}

// The header declares these as extern templates, so these three are the only definitions
// GetAttribute can link against.
template void Mesh::Extract<Vector2>(std::vector<Vector2>&, uint8_t) const;
template void Mesh::Extract<Vector3>(std::vector<Vector3>&, uint8_t) const;
template void Mesh::Extract<Vector4>(std::vector<Vector4>&, uint8_t) const;

} // namespace zel

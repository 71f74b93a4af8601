// zel::Mesh: the geometry of one drawable thing. Raw vertex bytes laid out by
// a zel::VertexStructure, 32-bit indices, the GPU vertex and index buffers made
// from them by Apply, culling bounds and a flags byte (dirty, custom layout,
// empty). Also the readers that copy vertices or single attributes back out of
// a mesh that keeps its data in system memory, CreateQuad (MeshDefaults.h
// holds the built-in meshes), and the conversions of MeshConversion.cpp:
// ToVertexStructure (another layout) and CalcIndices (byte-equal vertices
// merged into an index list).
//
// Ownership: the mesh owns its vertex bytes, its index array and any layout
// other than zel::DefaultVertexStructure; its GPU buffers are released through
// Graphics::FreeBuffer (deferred until the GPU is done with them). Data handed
// to the taking-over setters must come from new[] (bytes or unsigned ints).
//
// Known limits: main thread only (Apply checks it). The position, uv and
// normal readers and GetVertices trust that the layout's attribute sizes
// match the stride; only the GetAttribute<N> extractor checks it. Apply
// refuses indices that point past the vertices (the GPU would read out of
// bounds), but only while it still holds the indices in system memory.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/scene/MeshBounds.h"
#include "Engine/vulkan/VertexStructure.h"
#include "Engine/vulkan/Buffer.h"

#include <cstdint>
#include <vector>

namespace zel {

class Mesh {
public:
  enum Flag : uint8_t {
    IndicesDirtyBit = 0x02,
    VerticesDirtyBit = 0x04,
    CustomStructureBit = 0x10,
    EmptyBit = 0x20,
  };

  Mesh();
  // A copy of the other's data (it must keep its data); applied at once when apply is true.
  Mesh(const Mesh& other, bool apply);
  Mesh(const Mesh& other) : Mesh(other, false) {}
  // Takes the other's data and then Apply(true) (see the source for the details).
  Mesh& operator=(const Mesh& other);
  ~Mesh();

  // Takes over data (count x stride bytes from new[]) and structure (null: the default layout).
  void SetVertices(void* data, int count, uint16_t stride, VertexStructure* structure);
  // Copies both data and structure.
  void SetVertices(const void* data, int count, const VertexStructure& structure);
  // Takes over the data, copies the structure.
  void SetVertices(void* data, int count, const VertexStructure& structure);
  // Copies count default vertices.
  void SetVertices(const Vertex* vertices, unsigned count);

  // Takes over the array (from new[]). Taken by const reference so that an
  // lvalue pointer picks the variant below, which also empties it (by value
  // the two would be ambiguous for every lvalue pointer).
  void SetIndices(unsigned int* const& indices, const unsigned& count);
  // Copies count indices.
  void SetIndices(const unsigned int* indices, const unsigned& count);
  // Takes over the array and sets the caller's pointer to null.
  void SetIndices(unsigned int*& indices, unsigned count);

  // Takes over both arrays, then Apply(true).
  void SetData(void* data, int count, int stride, unsigned int* indices, const unsigned& indexCount,
               VertexStructure* structure);

  // Rebuilds the dirty GPU buffers; releases the CPU copy unless it is kept.
  void Apply(const bool& calculateBounds);
  void CalculateBounds();
  // Drops the data and both buffers.
  void Clear();

  void SetKeepDataInSystemMemory(bool keep) { keepData = keep; }
  bool KeepsDataInSystemMemory() const { return keepData; }
  void SetEmpty(bool on) { SetFlag(EmptyBit, on); }
  bool IsEmpty() const { return (flags & EmptyBit) != 0; }
  void SetVerticesDirty(bool on) { SetFlag(VerticesDirtyBit, on); }
  bool VerticesDirty() const { return (flags & VerticesDirtyBit) != 0; }
  void SetIndicesDirty(bool on) { SetFlag(IndicesDirtyBit, on); }
  bool IndicesDirty() const { return (flags & IndicesDirtyBit) != 0; }
  void SetCustomVertexStructure(bool on) { SetFlag(CustomStructureBit, on); }
  bool CustomVertexStructureFlag() const { return (flags & CustomStructureBit) != 0; }
  bool HasCustomVertexStructure() const { return structure != &DefaultVertexStructure; }

  int GetVertexCount() const { return vertexCount; }
  unsigned GetIndexCount() const { return indexCount; }
  uint16_t GetStride() const { return stride; }
  const VertexStructure* GetVertexStructure() const { return structure; }
  const uint8_t* GetVertexData() const { return vertexData.Get(); }
  const unsigned int* GetIndexData() const { return indices.Get(); }
  uint8_t GetFlags() const { return flags; }

  // A copy of the built-in quad (valid between Mesh_Init and Mesh_Shutdown).
  static sptr<Mesh*> CreateQuad(bool apply);

  // A new, unapplied, un-indexed mesh (one vertex per index, indices 0..n-1)
  // whose vertices follow `target`: attributes found in this mesh's layout
  // are copied, the others zeroed. Needs this mesh's data in system memory;
  // an equal layout gives an applied copy. Empty handle on failure.
  sptr<Mesh*> ToVertexStructure(const VertexStructure& target) const;
  // Merges vertices that are equal byte for byte (indices null: the stream
  // in order). Outputs new[] arrays the caller owns: the unique vertices in
  // order of first occurrence and one index per visited vertex. False, with
  // the outputs untouched, when the layout has no room for a position or an
  // index is past the vertices. structure null: the default layout.
  static bool CalcIndices(const void* vertices, const uint64_t& vertexCount, const uint32_t* indices,
                          const uint64_t& indexCount, const VertexStructure* structure, uint8_t*& outVertices,
                          uint64_t& outVertexCount, uint32_t*& outIndices, uint64_t& outIndexCount);

  // Readers of a mesh that keeps its data.
  std::vector<Vertex> GetVertices() const;
  // n picks POSITION_n (UV_n, NORMAL_n); above 9 counts as 0. perVertex
  // false unrolls the index list.
  std::vector<Vector3> GetPositions(bool perVertex, uint8_t n) const;
  std::vector<Vector2> GetUvs(bool perVertex, uint8_t n) const;
  std::vector<Vector3> GetNormals(bool perVertex, uint8_t n) const;
  // The values of attribute N (8-47) of every vertex, in vertex order.
  template <uint8_t N> auto GetAttribute() const;

  MeshBounds bounds;
  vk::Buffer vertexBuffer;
  vk::Buffer indexBuffer;

private:
  void SetFlag(uint8_t bit, bool on) { flags = static_cast<uint8_t>(on ? (flags | bit) : (flags & ~bit)); }
  // Deletes the structure unless it is the default (or null).
  void DropOwnStructure();
  void ReleaseData();
  // Copies the other's vertices (with the default layout or a copy of its
  // own) and indices, where it has them, and takes the copies over.
  void TakeCopiesOf(const Mesh& other);
  // Frees the buffer when it holds one.
  static void FreeIfCreated(vk::Buffer& buffer);
  // True when every index is below the vertex count (prints the first one that is not).
  bool IndicesWithinVertices() const;
  template <typename T> std::vector<T> ReadAttribute(bool perVertex, uint8_t base, uint8_t n, const char* error) const;
  template <typename T> void Extract(std::vector<T>& out, uint8_t id) const;

  bool keepData = true;
  bool dataPresent = true;
  sptr<uint8_t*> vertexData;
  int vertexCount = 0;
  sptr<unsigned int*> indices;
  unsigned indexCount = 0;
  VertexStructure* structure = &DefaultVertexStructure;
  uint16_t stride = 0;
  uint8_t flags = EmptyBit;
};

template <uint8_t N> auto Mesh::GetAttribute() const {
  static_assert(N >= POSITION_0 && N < COLOR_0 + 10, "vertex attribute readers cover ids 8 to 47");
  if constexpr (N < UV_0 || (N >= NORMAL_0 && N < COLOR_0)) {
    std::vector<Vector3> out;
    Extract(out, N);
    return out;
  } else if constexpr (N < NORMAL_0) {
    std::vector<Vector2> out;
    Extract(out, N);
    return out;
  } else {
    std::vector<Vector4> out;
    Extract(out, N);
    return out;
  }
}

// Explicitly instantiated for Vector2, Vector3 and Vector4 in Mesh.cpp.
extern template void Mesh::Extract<Vector2>(std::vector<Vector2>&, uint8_t) const;
extern template void Mesh::Extract<Vector3>(std::vector<Vector3>&, uint8_t) const;
extern template void Mesh::Extract<Vector4>(std::vector<Vector4>&, uint8_t) const;

} // namespace zel

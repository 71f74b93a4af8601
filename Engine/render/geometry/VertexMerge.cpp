// Vertex merging over an octree of positions (see VertexMerge.h).
#include "Engine/render/geometry/VertexMerge.h"

#include "Engine/core/Vector.h"
#include "Engine/core/Octree.h"

#include <cstring>
#include <vector>

namespace zel::geometry {

bool MergeEqualVertices(const uint8_t* vertices, uint64_t vertexCount, const uint32_t* indices, uint64_t indexCount,
                        uint32_t stride, uint32_t positionOffset, MergedVertices& out, uint64_t* badIndex) {
  const uint64_t n = indices != nullptr ? indexCount : vertexCount;
  if (indices != nullptr) {
    for (uint64_t i = 0; i < n; ++i) {
      if (indices[i] >= vertexCount) {
        if (badIndex != nullptr) *badIndex = i;
        return false;
      }
    }
  }

  // The box covers typical model units; the tree grows outward for positions beyond it.
  octree<uint32_t, 8> tree(Vector3(-100, -100, -100), Vector3(100, 100, 100), 10);
  std::vector<uint32_t> outIndices;
  outIndices.reserve(n);
  std::vector<uint8_t> unique;
  unique.reserve(n * stride);
  uint32_t uniqueCount = 0;
  std::vector<nodeItem<uint32_t>> candidates;

  for (uint64_t i = 0; i < n; ++i) {
    const uint64_t v = indices != nullptr ? indices[i] : i;
    const uint8_t* vertex = vertices + v * stride;
    float xyz[3];
    std::memcpy(xyz, vertex + positionOffset, sizeof xyz);
    const Vector3 position(xyz[0], xyz[1], xyz[2]);

    candidates.clear();
    tree.FindAtPoint(position, candidates);
    bool matched = false;
    for (const nodeItem<uint32_t>& candidate : candidates) {
      if (std::memcmp(unique.data() + uint64_t(candidate.item) * stride, vertex, stride) == 0) {
        outIndices.push_back(candidate.item);
        matched = true;
        break;
      }
    }
    if (matched) continue;
    outIndices.push_back(uniqueCount);
    tree.Insert(uniqueCount, position);
    unique.insert(unique.end(), vertex, vertex + stride);
    ++uniqueCount;
  }

  out.vertexCount = uniqueCount;
  out.vertices.reset(new uint8_t[unique.size()]);
  if (!unique.empty()) std::memcpy(out.vertices.get(), unique.data(), unique.size());
  out.indexCount = n;
  out.indices.reset(new uint32_t[n]);
  if (n > 0) std::memcpy(out.indices.get(), outIndices.data(), n * sizeof(uint32_t));
  return true;
}

} // namespace zel::geometry

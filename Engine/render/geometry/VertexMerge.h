// Merging of byte-equal vertices: turns a vertex stream (optionally walked
// through an index list) into unique vertices in order of first occurrence and
// one 32-bit index per visited vertex. Candidates are found through a point
// octree over the vertex positions, so only vertices at exactly the same
// position are compared byte for byte.
//
// Known limits: a vertex whose position is not finite is never matched
// (the octree cannot find it again), so such vertices stay separate even
// when they are byte-equal.
#pragma once

#include <cstdint>
#include <memory>

namespace zel::geometry {

struct MergedVertices {
  std::unique_ptr<uint8_t[]> vertices; // vertexCount x stride bytes
  uint64_t vertexCount = 0;
  std::unique_ptr<uint32_t[]> indices; // indexCount values
  uint64_t indexCount = 0;
};

// vertices: vertexCount x stride bytes; indices: indexCount values, or null to
// visit every vertex in order. The position is three floats at positionOffset
// inside each vertex (positionOffset + 12 <= stride). False, with `out`
// untouched, when an index is not below vertexCount; `badIndex` then holds the
// position of that index in the list.
bool MergeEqualVertices(const uint8_t* vertices, uint64_t vertexCount, const uint32_t* indices, uint64_t indexCount,
                        uint32_t stride, uint32_t positionOffset, MergedVertices& out, uint64_t* badIndex = nullptr);

} // namespace zel::geometry

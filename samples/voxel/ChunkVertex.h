// The chunk mesh's vertex (24 bytes) and its layout object, which the
// "blocks" pipeline takes as its custom vertex structure.
#pragma once

#include "Engine/core/Vector.h"
#include "Engine/vulkan/VertexStructure.h"

#include <cstdint>

namespace quarnite {

struct ChunkVertex {
  zel::Vector3 position; // blocks, relative to the chunk's corner block centre
  zel::Vector2 uv;
  int32_t face = 0; // the face's Face value plus 1 (1 to 6)
};
static_assert(sizeof(ChunkVertex) == 24, "the chunk vertex is 24 bytes");

// POSITION_0 (vec3), UV_0 (vec2), INT; stride 24.
extern zel::VertexStructure chunkVertexStructure;

} // namespace quarnite

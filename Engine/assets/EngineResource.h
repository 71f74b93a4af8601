// zel::Resources::EngineResource: the two-byte header that every engine
// resource handed to materials and renderers starts with (textures, render
// textures, materials), so a holder can tell the kinds apart.
#pragma once

#include <cstdint>

namespace zel::Resources {

// Resource kinds written into the header's first byte.
inline constexpr uint8_t resourceKindTexture = 1;
inline constexpr uint8_t resourceKindMaterial = 2;

struct EngineResource {
  uint8_t kind = 0;
  uint8_t subKind = 0;
};

} // namespace zel::Resources

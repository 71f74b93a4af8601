// The texture settings of the viewer's images (screens, palettes, the icon
// atlas, the placeholder): clamped to the edge, no anisotropy, no mipmaps.
#pragma once

#include "Engine/assets/Texture.h"

namespace rain::detail {

// readWrite keeps the pixels on the CPU for zel::Texture::GetPixel.
inline zel::TextureSettings ClampedTextureSettings(bool readWrite = false) {
  zel::TextureSettings settings;
  settings.addressModeU = 2;
  settings.addressModeVW = 2;
  settings.borderColor = 1;
  settings.anisotropy = false;
  settings.readWrite = readWrite;
  settings.mipmaps = false;
  settings.mipLevels = -1;
  return settings;
}

} // namespace rain::detail

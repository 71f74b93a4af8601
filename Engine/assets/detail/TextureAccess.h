// What the material module is handed of textures, declared without the
// texture's own header: the default texture and a texture's views.
#pragma once

#include "Engine/core/Sptr.h"

#include <vulkan/vulkan.h>

namespace zel {
class Texture;

namespace detail {
sptr<Texture*> DefaultTextureForMaterials();
// The sRGB or UNORM view and the sampler; false while the texture has no GPU objects.
bool TextureViewsForMaterials(const Texture& texture, bool srgb, VkImageView& view, VkSampler& sampler);
} // namespace detail
} // namespace zel

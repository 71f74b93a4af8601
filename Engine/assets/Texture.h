// zel::Texture: a sampled 2D GPU image of 8-bit RGBA pixels: one image in the
// pooled image memory with an optional mip chain, an sRGB and a linear view
// of it, one sampler, and on request a CPU copy of the pixels for reads. The
// pixels reach the GPU through the staging queue (QueueTextureUpload), whose
// flush copies them, builds the mip levels and tells the texture it is done.
// Also zel::TextureSettings, the engine's 1 x 1 white zel::DefaultTexture and
// the start-up and shutdown steps Texture_Init / Texture_Shutdown.
//
// Sizes are checked before anything is made: a side of 0, a side above the
// device's maxImageDimension2D, or more pixel bytes than the texture staging
// buffer holds is refused with an error line and the texture gets no GPU
// objects (the loaders return an empty result instead).
//
// Known limits: main thread only (Vulkan objects and the deferred lists are
// not guarded). GPU objects are never destroyed on the spot: releasing them
// queues them for the deferred-destruction flush.
#pragma once

#include "Engine/assets/EngineResource.h"
#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/vulkan/Memory.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>

namespace zel {

struct TextureUpload;

struct TextureSettings {
  uint32_t addressModeU = 0;  // VkSamplerAddressMode, 0 repeat
  uint32_t addressModeVW = 0; // used for V and W
  uint32_t borderColor = 1;   // VkBorderColor, 1 integer transparent black
  bool anisotropy = true;
  bool readWrite = false; // keep the pixels on the CPU for GetPixel and Sample
  bool mipmaps = true;
  // -1: the full chain. Otherwise the larger of this and the full chain is
  // taken, capped at the chain: a mipmapped texture always gets its full chain.
  int32_t mipLevels = -1;
};

// Filter bytes of the constructor: 0 nearest, 1 linear, 255 the default.
inline constexpr uint8_t textureFilterNearest = 0;
inline constexpr uint8_t textureFilterLinear = 1;
inline constexpr uint8_t textureFilterDefault = 255;

// The texture staging buffer of the upload queue: a texture's pixels
// (width * height * 4) must fit it.
inline constexpr uint64_t textureStagingBytes = 33554432;

class Texture : public Resources::EngineResource {
public:
  // Takes ownership of `pixels` (width * height * 4 bytes from new uint8_t[]):
  // kept as the CPU copy with settings->readWrite, freed once the upload is
  // queued otherwise. `filter` is the magnification filter (255: linear),
  // `minFilter` the minification filter (255: the same as magnification).
  // Null settings: all defaults.
  Texture(uint8_t* pixels, uint16_t width, uint16_t height, const uint8_t& filter, const uint8_t& minFilter,
          const TextureSettings* settings);
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  virtual bool IsRenderTexture() const { return false; }

  // The CPU copy's pixel at (x, y), y counted from the last row in memory,
  // each byte / 255. (0, 0, 0, 0) outside the texture or, after an error
  // line, without a CPU copy. Fatal on a render texture.
  Vector4 GetPixel(uint32_t x, uint32_t y) const;
  // GetPixel at (u * width, v * height), each truncated toward zero.
  // (0, 0, 0, 1) after an error line without a CPU copy.
  Vector4 Sample(const Vector2& uv) const;

  // New pixels for the image this texture has: `pixels` (width * height * 4
  // bytes, copied before the call returns) are queued for upload into it,
  // and its views, its sampler and the descriptors that name them stay valid.
  // With readWrite the CPU copy takes them too. False, with nothing changed,
  // for another size, a render texture or a texture without GPU objects.
  bool ReplacePixels(const uint8_t* pixels, uint16_t w, uint16_t h);

  // Queues the image memory, the image, both views and the sampler for
  // deferred destruction. Nothing is destroyed at once.
  void ReleaseGpuResources();
  // Called by the staging flush once the queued upload went through.
  void ClearPendingUpload() { pendingUpload = nullptr; }
  // The sRGB or UNORM view and the sampler, as a material's image descriptor
  // shows them; false while the texture has no GPU objects.
  bool ViewAndSampler(bool srgb, VkImageView& view, VkSampler& givenSampler) const;

  bool readWrite = false;
  VkImage image = VK_NULL_HANDLE;
  VkImageView srgbView = VK_NULL_HANDLE;  // R8G8B8A8_SRGB
  VkImageView unormView = VK_NULL_HANDLE; // R8G8B8A8_UNORM
  VkSampler sampler = VK_NULL_HANDLE;
  GpuAllocation allocation; // none until the image is made
  TextureUpload* pendingUpload = nullptr;
  bool hasGpuResources = false;
  bool anisotropy = false;
  uint8_t* cpuPixels = nullptr; // null unless readWrite
  uint8_t minFilter = 0;
  uint8_t magFilter = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t mipLevels = 0; // of the image; 0 until it is made

protected:
  // For derived kinds that make their own GPU objects: no upload.
  Texture() { kind = Resources::resourceKindTexture; }

private:
  void Upload(uint8_t* pixels, uint16_t w, uint16_t h, const TextureSettings& settings);
};

extern sptr<Texture*> DefaultTexture;

// The number of levels of a full mip chain: floor(log2(max(w, h))) + 1.
uint32_t FullMipChain(uint32_t width, uint32_t height);
// The levels an upload makes: 1 without mipmaps (settings, the configuration
// or a format without linear blits), otherwise the full chain combined with
// the settings' mipLevels.
uint32_t TextureMipLevels(uint32_t width, uint32_t height, const TextureSettings& settings, bool mipmapsEnabled,
                          bool linearBlitSupported);
// Filter bytes as the constructor resolves them (255 defaults).
void ResolveTextureFilters(uint8_t filter, uint8_t minFilter, uint8_t& magOut, uint8_t& minOut);
// The sampler a texture makes; maxAnisotropy is used when settings.anisotropy is set.
VkSamplerCreateInfo TextureSamplerInfo(uint8_t magFilter, uint8_t minFilter, const TextureSettings& settings,
                                       uint32_t mipLevels, float maxAnisotropy);

// The addressing of GetPixel: the byte offset of (x, y) in a width x height
// RGBA block, y counted from the last row; false outside the block.
bool TexelOffset(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint64_t& offset);
// The addressing of Sample: the texel a uv falls on (truncation toward
// zero); false when it truncates outside the texture (or is not finite).
bool SampleTexel(const Vector2& uv, uint32_t width, uint32_t height, uint32_t& x, uint32_t& y);

// Empty when a width x height texture can be made on a device whose largest
// 2D image side is maxDimension; otherwise the error text.
std::string TextureSizeError(uint64_t width, uint64_t height, uint32_t maxDimension);
// TextureSizeError against the engine's device; logs the error and gives false.
bool CheckTextureSize(uint64_t width, uint64_t height);

} // namespace zel

// Start-up step "Texture_Init": the default texture. Texture_Shutdown releases
// it during the graphics shutdown.
void Texture_Init();
void Texture_Shutdown();

// Textures (see Texture.h).
#include "Engine/assets/Texture.h"

#include "Engine/assets/detail/Messages.h"
#include "Engine/core/Config.h"
#include "Engine/core/Log.h"
#include "Engine/vulkan/DeferredDestruction.h"
#include "Engine/vulkan/Image.h"
#include "Engine/vulkan/Staging.h"
#include "Engine/vulkan/VulkanContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace zel {

namespace msg = messages::assets;

// Made by Texture_Init and released by Texture_Shutdown.
sptr<Texture*> DefaultTexture;

namespace {

// The width and height fields are 16-bit: no device limit lifts that.
constexpr uint64_t largestSide = std::numeric_limits<uint16_t>::max();

// Mip levels are made only when the sRGB format can be linearly filtered with optimal tiling;
// otherwise the texture keeps a single level.
bool LinearBlitSupported() {
  VkFormatProperties properties{};
  vkGetPhysicalDeviceFormatProperties(vkContext.physicalDevice, VK_FORMAT_R8G8B8A8_SRGB, &properties);
  return (properties.optimalTilingFeatures & VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT) != 0;
}

void FreePixels(uint8_t*& pixels) {
  // The pointer is nulled, so a second call on the same field deletes nothing.
  delete[] pixels;
  pixels = nullptr;
}

} // namespace

uint32_t FullMipChain(uint32_t width, uint32_t height) {
  // The 1 keeps log2 away from zero. Example: 300 x 200 gives side 300, log2 about 8.23, floor 8,
  // so 9 levels; 0 x 0 gives 1 level.
  const uint32_t side = std::max({width, height, 1u});
  return static_cast<uint32_t>(std::floor(std::log2(static_cast<double>(side)))) + 1;
}

uint32_t TextureMipLevels(uint32_t width, uint32_t height, const TextureSettings& settings, bool mipmapsEnabled,
                          bool linearBlitSupported) {
  // Any one of the three being off gives a single level.
  if (!settings.mipmaps || !mipmapsEnabled || !linearBlitSupported) return 1;
  // A mipLevels setting other than -1 is combined as the larger of it and the
  // full chain; no image holds more levels than the chain, so the chain it is.
  return FullMipChain(width, height);
}

void ResolveTextureFilters(uint8_t filter, uint8_t minFilter, uint8_t& magOut, uint8_t& minOut) {
  // Example: filter 255 and minFilter 255 give linear for both; filter 0 and minFilter 255 give
  // nearest for both, since minification follows the resolved magnification.
  magOut = filter == textureFilterDefault ? textureFilterLinear : filter;
  minOut = minFilter == textureFilterDefault ? magOut : minFilter;
}

VkSamplerCreateInfo TextureSamplerInfo(uint8_t magFilter, uint8_t minFilter, const TextureSettings& settings,
                                       uint32_t mipLevels, float maxAnisotropy) {
  VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
  // The filter bytes convert directly because nearest 0 and linear 1 are the values of
  // VK_FILTER_NEAREST and VK_FILTER_LINEAR.
  info.magFilter = static_cast<VkFilter>(magFilter);
  info.minFilter = static_cast<VkFilter>(minFilter);
  // Blending between mip levels follows the minification filter.
  info.mipmapMode = minFilter == textureFilterLinear ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
  info.addressModeU = static_cast<VkSamplerAddressMode>(settings.addressModeU);
  info.addressModeV = static_cast<VkSamplerAddressMode>(settings.addressModeVW);
  info.addressModeW = static_cast<VkSamplerAddressMode>(settings.addressModeVW);
  info.mipLodBias = 0.0f;
  info.anisotropyEnable = settings.anisotropy ? VK_TRUE : VK_FALSE;
  // With anisotropy off the device limit is not used and 0 is written.
  info.maxAnisotropy = settings.anisotropy ? maxAnisotropy : 0.0f;
  info.compareEnable = VK_FALSE;
  info.compareOp = VK_COMPARE_OP_ALWAYS;
  info.minLod = 0.0f;
  info.maxLod = static_cast<float>(mipLevels);
  info.borderColor = static_cast<VkBorderColor>(settings.borderColor);
  info.unnormalizedCoordinates = VK_FALSE;
  return info;
}

bool TexelOffset(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint64_t& offset) {
  if (x >= width || y >= height) return false;
  // Rows are flipped, so y = 0 is the last row in memory. Example: width 4, height 3, (1, 0) gives
  // ((3 - 1 - 0) * 4 + 1) * 4 = 36.
  offset = ((uint64_t(height) - 1 - y) * width + x) * 4;
  return true;
}

bool SampleTexel(const Vector2& uv, uint32_t width, uint32_t height, uint32_t& x, uint32_t& y) {
  const float u = uv.x * static_cast<float>(width);
  const float v = uv.y * static_cast<float>(height);
  // Truncation toward zero: anything above -1 and below the size lands inside
  // (NaN fails both comparisons).
  if (!(u > -1.0f && u < static_cast<float>(width)) || !(v > -1.0f && v < static_cast<float>(height))) return false;
  // Going through int64_t truncates -0.5 to 0 first, so no negative float is ever converted to an
  // unsigned type.
  x = static_cast<uint32_t>(static_cast<int64_t>(u));
  y = static_cast<uint32_t>(static_cast<int64_t>(v));
  return x < width && y < height;
}

std::string TextureSizeError(uint64_t width, uint64_t height, uint32_t maxDimension) {
  const std::string size = msg::sizePrefix + std::to_string(width) + "x" + std::to_string(height);
  if (width == 0 || height == 0) return size + msg::sizeEmpty;
  // The bound is the smaller of the device limit and 65535, the largest side the 16-bit fields
  // hold.
  const uint64_t side = std::min<uint64_t>(maxDimension, largestSide);
  if (width > side || height > side)
    return size + msg::sizeOverDevice + std::to_string(side) + msg::sizeOverDeviceSuffix;
  // Sides are at most 65535 here, so the 64-bit product cannot overflow. Example: 4096 x 2048 x 4
  // = 33554432 equals the staging size and passes; 4096 x 2049 is refused.
  if (width * height * 4 > textureStagingBytes)
    return size + msg::sizeOverStaging + std::to_string(textureStagingBytes) + msg::sizeOverStagingSuffix;
  return {};
}

bool CheckTextureSize(uint64_t width, uint64_t height) {
  const std::string error = TextureSizeError(width, height, vkContext.deviceProperties.limits.maxImageDimension2D);
  if (error.empty()) return true;
  PrintError(error);
  return false;
}

Texture::Texture(uint8_t* pixels, uint16_t w, uint16_t h, const uint8_t& filter, const uint8_t& minimumFilter,
                 const TextureSettings* given) {
  kind = Resources::resourceKindTexture;
  width = w;
  height = h;
  // Null settings mean a default-constructed TextureSettings, copied locally.
  const TextureSettings settings = given ? *given : TextureSettings{};
  anisotropy = settings.anisotropy;
  // The filters must be resolved before Upload, which builds the sampler from magFilter and
  // minFilter.
  ResolveTextureFilters(filter, minimumFilter, magFilter, minFilter);
  Upload(pixels, w, h, settings);
}

void Texture::Upload(uint8_t* pixels, uint16_t w, uint16_t h, const TextureSettings& settings) {
  // readWrite is set first because it decides, at the end, whether the pixel block is kept or
  // freed.
  readWrite = settings.readWrite;
  anisotropy = settings.anisotropy;
  if (pendingUpload != nullptr) {
    // An upload still queued from earlier is marked cancelled and forgotten, so only the newest
    // pixels count.
    pendingUpload->cancelled = true;
    pendingUpload = nullptr;
  }
  // A refused size makes nothing: the staging flush would end the process on
  // it, and a wrapped 16-bit side would describe other pixels.
  if (pixels != nullptr && CheckTextureSize(w, h)) {
    bool mipmapsEnabled = false;
    bool linearBlit = true;
    // The blit support is queried only when both the settings and the configuration ask for
    // mipmaps; otherwise linearBlit stays true and the other flags give one level.
    if (settings.mipmaps && Config::GetInt("mipmapsEnabled", 0, 1, 1) == 1) {
      mipmapsEnabled = true;
      linearBlit = LinearBlitSupported();
      if (!linearBlit) PrintError(msg::noLinearBlit);
    }
    mipLevels = TextureMipLevels(w, h, settings, mipmapsEnabled, linearBlit);

    VkDeviceMemory unusedMemory = VK_NULL_HANDLE; // pooled images take units of the image groups
    allocation =
        CreateImage(w, h, mipLevels, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_TILING_OPTIMAL,
                    VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT,
                    VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, &image, &unusedMemory, true);
    // A failed image creation was reported there; without an image there is
    // nothing to upload into or to view.
    if (image != VK_NULL_HANDLE) {
      hasGpuResources = true;
      // The staging flush reaches the texture through this hook, which clears its pendingUpload.
      SetTextureUploadDoneHook([](Texture* owner) { owner->ClearPendingUpload(); });
      const uint64_t bytes = uint64_t(w) * h * 4;
      // Pixels this texture does not keep go to the upload as they are,
      // instead of being copied and freed.
      if (readWrite) {
        // With readWrite the upload gets the raw pointer and the block stays with the texture as
        // its CPU copy.
        pendingUpload = QueueTextureUpload(w, h, pixels, bytes, true, image, VK_NULL_HANDLE, this, mipLevels);
      } else {
        // The block moves into the upload, and pixels is nulled so FreePixels below deletes
        // nothing.
        pendingUpload = QueueTextureUpload(w, h, std::unique_ptr<uint8_t[]>(pixels), bytes, image, this, mipLevels);
        pixels = nullptr;
      }
      // Both views cover every mip level of the same image and differ only in how the bytes are
      // read.
      srgbView = CreateImageView(image, VK_FORMAT_R8G8B8A8_SRGB, VK_IMAGE_ASPECT_COLOR_BIT, mipLevels);
      unormView = CreateImageView(image, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_ASPECT_COLOR_BIT, mipLevels);
      const VkSamplerCreateInfo info = TextureSamplerInfo(magFilter, minFilter, settings, mipLevels,
                                                          vkContext.deviceProperties.limits.maxSamplerAnisotropy);
      vkCreateSampler(vkContext.device, &info, nullptr, &sampler);
    }
  }
  if (readWrite)
    cpuPixels = pixels;
  else
    FreePixels(pixels);
}

bool Texture::ReplacePixels(const uint8_t* pixels, uint16_t w, uint16_t h) {
  // Only the same size is accepted, because the image and its views keep their extent and level
  // count.
  if (pixels == nullptr || IsRenderTexture() || !hasGpuResources || image == VK_NULL_HANDLE || w != width ||
      h != height)
    return false;
  if (pendingUpload != nullptr) {
    pendingUpload->cancelled = true;
    pendingUpload = nullptr;
  }
  const uint64_t bytes = uint64_t(w) * h * 4;
  // The same raw-pointer upload path as a readWrite texture uses, reusing the image and its level
  // count.
  pendingUpload = QueueTextureUpload(w, h, pixels, bytes, true, image, VK_NULL_HANDLE, this, mipLevels);
  // The CPU copy is refreshed only when one exists; equal sizes guarantee `bytes` fits it.
  if (readWrite && cpuPixels != nullptr) std::memcpy(cpuPixels, pixels, bytes);
  return true;
}

Texture::~Texture() {
  if (pendingUpload != nullptr) {
    // The still-queued upload is marked cancelled before the texture goes away.
    pendingUpload->cancelled = true;
    pendingUpload = nullptr;
  }
  ReleaseGpuResources();
  FreePixels(cpuPixels);
}

void Texture::ReleaseGpuResources() {
  // A second call, or a call on a texture whose image was never made, does nothing.
  if (!hasGpuResources) return;
  if (!allocation.IsEmpty()) Graphics::QueueFreeImageAllocation(allocation);
  Graphics::QueueDestroyImage(image);
  if (srgbView != VK_NULL_HANDLE) Graphics::QueueDestroyImageView(srgbView);
  if (unormView != VK_NULL_HANDLE) Graphics::QueueDestroyImageView(unormView);
  if (sampler != VK_NULL_HANDLE) Graphics::QueueDestroySampler(sampler);
  // The handles are reset, so ViewAndSampler reports false from here on.
  image = VK_NULL_HANDLE;
  srgbView = unormView = VK_NULL_HANDLE;
  sampler = VK_NULL_HANDLE;
  allocation = GpuAllocation{};
  hasGpuResources = false;
}

Vector4 Texture::GetPixel(uint32_t x, uint32_t y) const {
  // Render textures have no CPU copy to read, and asking one for a pixel ends the process.
  if (IsRenderTexture()) FatalError(msg::getPixelRenderTexture);
  if (!readWrite || cpuPixels == nullptr) {
    PrintError(msg::getPixelNotReadWrite);
    return {0, 0, 0, 0};
  }
  uint64_t offset = 0;
  if (!TexelOffset(x, y, width, height, offset)) return {0, 0, 0, 0};
  const uint8_t* p = cpuPixels + offset;
  constexpr float scale = 1.0f / 255.0f;
  // Each byte is divided by 255. Example: 128 gives about 0.502.
  return {p[0] * scale, p[1] * scale, p[2] * scale, p[3] * scale};
}

Vector4 Texture::Sample(const Vector2& uv) const {
  if (IsRenderTexture()) FatalError(msg::sampleRenderTexture);
  if (!readWrite || cpuPixels == nullptr) {
    PrintError(msg::sampleNotReadWrite);
    return {0, 0, 0, 1};
  }
  uint32_t x = 0, y = 0;
  // A uv that lands outside the texture gives all zeros, alpha included.
  if (!SampleTexel(uv, width, height, x, y)) return {0, 0, 0, 0};
  return GetPixel(x, y);
}

} // namespace zel

void Texture_Init() {
  // A 1 x 1 opaque white block with linear filtering and default settings; one pixel always gives
  // a single mip level.
  auto* white = new uint8_t[4]{255, 255, 255, 255};
  zel::DefaultTexture = zel::sptr<zel::Texture*>(
      new zel::Texture(white, 1, 1, zel::textureFilterLinear, zel::textureFilterDefault, nullptr));
}

void Texture_Shutdown() { zel::DefaultTexture.Delete(); }

bool zel::Texture::ViewAndSampler(bool srgb, VkImageView& view, VkSampler& givenSampler) const {
  if (!hasGpuResources) return false;
  // The srgb flag picks the view; false also when that view or the sampler was left null.
  view = srgb ? srgbView : unormView;
  givenSampler = sampler;
  return view != VK_NULL_HANDLE && givenSampler != VK_NULL_HANDLE;
}

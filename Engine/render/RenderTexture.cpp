// zel::RenderTexture: the frame entries (two, or one), users, cameras and release
// (see RenderTexture.h).
#include "Engine/render/RenderTexture.h"

#include "Engine/core/Log.h"
#include "Engine/render/detail/Messages.h"
#include "Engine/scene/Camera.h"
#include "Engine/vulkan/DeferredDestruction.h"
#include "Engine/vulkan/Image.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/Window.h"

#include <algorithm>

namespace zel {

namespace msg = messages::render;

namespace {
// Builds, rotates and releases the GPU objects of a render texture. The constructor records the
// settings and makes one or two frame entries through MakeEntry, but only when a device exists and
// both sides are non-zero. MakeEntry creates the depth objects, then the colour objects, and a
// framebuffer only when both views exist. NextFrame advances the read and write indices, and
// UpdateDescriptorSets points every registered material descriptor at the new read entry. The
// destructor clears each camera's target and queues every made object for deferred destruction.
// With no main window, colour images fall back to a fixed sRGB format.
VkFormat ColourFormat() {
  return vkContext.mainWindow != nullptr ? vkContext.mainWindow->format : VK_FORMAT_B8G8R8A8_SRGB;
}

// A camera leaving a render-texture target leaves the texture's list.
void LeaveTexture(Camera* camera, RenderTexture* texture) { texture->RemoveCamera(camera); }
// The comma expression installs the camera hook during this file's static initialisation; the
// constructor names the variable so it counts as used.
const bool hookInstalled = (Camera::leaveRenderTextureHook = &LeaveTexture, true);
} // namespace

// Delegates to the Settings constructor; singleEntry keeps its default of false, so this form
// always makes two entries.
RenderTexture::RenderTexture(uint16_t w, uint16_t h, bool colour, bool depth, uint8_t mag, uint8_t min)
    : RenderTexture(w, h,
                    Settings{.colour = colour, .depth = depth, .magnificationFilter = mag, .minificationFilter = min}) {
}

RenderTexture::RenderTexture(uint16_t w, uint16_t h, const Settings& settings) {
  (void)hookInstalled;
  width = w;
  height = h;
  // 32-bit copies of the size, returned by Width and Height and passed to a camera's
  // SetResolution.
  width32 = w;
  height32 = h;
  magFilter = settings.magnificationFilter;
  // Example: linear magnification with the default minification gives a linear filter for both.
  minFilter =
      settings.minificationFilter == textureFilterDefault ? settings.magnificationFilter : settings.minificationFilter;
  hasColour = settings.colour;
  hasDepth = settings.depth;
  anisotropy = false;
  entryCount = settings.singleEntry ? 1 : 2;
  // With two entries, read starts at 1 and write at 0. With one entry, both are 0, so the camera
  // writes the very image materials sample.
  readIndex = static_cast<uint8_t>(entryCount - 1);
  // Without a device or with a zero side no entry is made: every handle stays null, AttachCamera
  // refuses cameras, and the current image, sampler and view are null.
  if (vkContext.device != VK_NULL_HANDLE && w != 0 && h != 0)
    for (uint8_t k = 0; k < entryCount; ++k) MakeEntry(entries[k]);
  // Runs even when no entries were made, publishing the read entry's colour handles, which may be
  // null.
  UpdateCurrentFrame();
}

void RenderTexture::MakeEntry(FrameEntry& entry) {
  // One sampler description serves both the depth and the colour sampler.
  VkSamplerCreateInfo samplerInfo{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
  samplerInfo.magFilter = static_cast<VkFilter>(magFilter);
  samplerInfo.minFilter = static_cast<VkFilter>(minFilter);
  samplerInfo.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
  samplerInfo.addressModeU = samplerInfo.addressModeV = samplerInfo.addressModeW = VK_SAMPLER_ADDRESS_MODE_REPEAT;
  samplerInfo.anisotropyEnable = anisotropy ? VK_TRUE : VK_FALSE;
  // The constructor sets anisotropy to false, so this evaluates to 1.0 and the device limit is
  // never read here.
  samplerInfo.maxAnisotropy = anisotropy ? vkContext.deviceProperties.limits.maxSamplerAnisotropy : 1.0f;
  samplerInfo.compareOp = VK_COMPARE_OP_ALWAYS;
  samplerInfo.borderColor = VK_BORDER_COLOR_INT_TRANSPARENT_BLACK;
  // Base usage shared by both images; each adds its attachment bit, and colour also adds transfer
  // source.
  const VkImageUsageFlags usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  if (hasDepth) {
    const VkFormat format = FindDepthFormat(true);
    CreateImage(width, height, 1, format, VK_IMAGE_TILING_OPTIMAL, usage | VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT,
                VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, &entry.depthImage, &entry.depthMemory, false);
    // A view is made only if CreateImage produced an image; the sampler and the made flag below
    // are set either way.
    if (entry.depthImage != VK_NULL_HANDLE)
      entry.depthView = CreateImageView(entry.depthImage, format,
                                        VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT, 1);
    if (vkCreateSampler(vkContext.device, &samplerInfo, nullptr, &entry.depthSampler) != VK_SUCCESS)
      FatalError(msg::renderTextureDepthFailed);
    // Tells the destructor to release this entry's depth objects; each handle is still checked for
    // null there.
    entry.depthMade = true;
  }
  if (hasColour) {
    const VkFormat format = ColourFormat();
    // Copied from as a camera's backdrop.
    CreateImage(width, height, 1, format, VK_IMAGE_TILING_OPTIMAL,
                usage | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT,
                VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, &entry.colourImage, &entry.colourMemory, false);
    if (entry.colourImage != VK_NULL_HANDLE)
      entry.colourView = CreateImageView(entry.colourImage, format, VK_IMAGE_ASPECT_COLOR_BIT, 1);
    // A sampler failure is fatal, not a skipped entry.
    if (vkCreateSampler(vkContext.device, &samplerInfo, nullptr, &entry.colourSampler) != VK_SUCCESS)
      FatalError(msg::renderTextureColourFailed);
    entry.colourMade = true;
  }
  // The cameras' passes have a colour and a depth attachment: only a texture
  // with both can take a camera.
  if (entry.colourView == VK_NULL_HANDLE || entry.depthView == VK_NULL_HANDLE) return;
  // Colour first, then depth: this order has to match the attachments of the window render pass
  // used below.
  const VkImageView attachments[2] = {entry.colourView, entry.depthView};
  VkFramebufferCreateInfo info{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
  // Built against the first window render pass, so it is compatible with the cameras' passes made
  // for the windows.
  info.renderPass = vkContext.windowRenderPasses[0];
  info.attachmentCount = 2;
  info.pAttachments = attachments;
  info.width = width;
  info.height = height;
  info.layers = 1;
  if (vkCreateFramebuffer(vkContext.device, &info, nullptr, &entry.framebuffer) != VK_SUCCESS)
    FatalError(msg::renderTextureFramebufferFailed);
}

namespace {
// The memory leaves the in-use count when the queued release frees it.
void ReleaseImage(VkImage& image, VkImageView& view, VkSampler& sampler, VkDeviceMemory& memory) {
  // Each handle is queued only when non-null, so a partly made entry releases just what exists.
  if (image) Graphics::QueueDestroyImage(image);
  if (view) Graphics::QueueDestroyImageView(view);
  if (sampler) Graphics::QueueDestroySampler(sampler);
  if (memory) Graphics::QueueFreeMemory(memory);
}
} // namespace

RenderTexture::~RenderTexture() {
  // Every attached camera drops this target before the framebuffers and images are queued for
  // release.
  for (Camera* camera : cameras) camera->ClearRenderTarget(true);
  for (FrameEntry& entry : entries) {
    if (entry.colourMade)
      ReleaseImage(entry.colourImage, entry.colourView, entry.colourSampler, entry.colourMemory);
    if (entry.depthMade) ReleaseImage(entry.depthImage, entry.depthView, entry.depthSampler, entry.depthMemory);
    if (entry.framebuffer) Graphics::QueueDestroyFramebuffer(entry.framebuffer);
    // Resetting the entry drops every handle, so nothing in it names an object already queued for
    // destruction.
    entry = FrameEntry{};
  }
  cameras.clear();
  users.clear();
}

bool RenderTexture::AttachCamera(Camera& camera) {
  // Every made entry must have a framebuffer; a texture lacking colour or depth, or never made,
  // refuses the camera.
  for (uint8_t k = 0; k < entryCount; ++k)
    if (entries[k].framebuffer == VK_NULL_HANDLE) {
      PrintError(msg::renderTextureNoTarget);
      return false;
    }
  // The camera leaves any previous target first, then renders at this texture's size.
  camera.DetachRenderTarget();
  camera.renderTargetKind = RenderTargetKind::RenderTexture;
  camera.renderTarget = this;
  camera.renderPassesDirty = true;
  camera.SetResolution(static_cast<float>(width32), static_cast<float>(height32));
  cameras.push_back(&camera);
  return true;
}

// Removes only the first occurrence; a camera not in the list leaves it unchanged.
void RenderTexture::RemoveCamera(const Camera* camera) {
  auto it = std::find(cameras.begin(), cameras.end(), camera);
  if (it != cameras.end()) cameras.erase(it);
}

void RenderTexture::UpdateCurrentFrame() {
  const FrameEntry& read = entries[readIndex];
  currentImage = read.colourImage;
  currentSampler = read.colourSampler;
  currentView = read.colourView;
}

void RenderTexture::NextFrame() {
  // The invariant read == (write + 1) % count holds throughout. Two entries: read 1, write 0
  // becomes read 0, write 1, so the new read entry is the one just written. One entry: both stay
  // 0.
  readIndex = static_cast<uint8_t>((readIndex + 1) % entryCount);
  writeIndex = static_cast<uint8_t>((writeIndex + 1) % entryCount);
  // The flag marks the entry the camera has just finished writing.
  entries[readIndex].rendered = true;
  UpdateCurrentFrame();
}

void RenderTexture::AddUser(Material* material, uint8_t binding, VkDescriptorSet set) {
  // No duplicate check: the same material and binding added twice gets two writes, and RemoveUser
  // takes out only one.
  users.push_back({material, binding, set});
}

void RenderTexture::RemoveUser(Material* material, uint8_t binding) {
  auto it = std::find_if(users.begin(), users.end(), [&](const DescriptorUser& u) {
    return u.material == material && u.binding == binding;
  });
  if (it != users.end()) users.erase(it);
}

void RenderTexture::UpdateDescriptorSets() {
  const FrameEntry& read = entries[readIndex];
  // Nothing to write when there are no users, the read entry has no colour view, or there is no
  // device.
  if (users.empty() || read.colourView == VK_NULL_HANDLE || vkContext.device == VK_NULL_HANDLE) return;
  // The descriptor declares the shader-read-only layout, so the read image has to be in that
  // layout when it is sampled.
  const VkDescriptorImageInfo info{read.colourSampler, read.colourView, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
  std::vector<VkWriteDescriptorSet> writes;
  writes.reserve(users.size());
  for (const DescriptorUser& user : users) {
    // Users registered without a descriptor set are skipped, not written.
    if (user.set == VK_NULL_HANDLE) continue;
    VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.dstSet = user.set;
    write.dstBinding = user.binding;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    // All writes share this one info, which lives until the single update call below.
    write.pImageInfo = &info;
    writes.push_back(write);
  }
  vkUpdateDescriptorSets(vkContext.device, static_cast<uint32_t>(writes.size()), writes.data(), 0, nullptr);
}

} // namespace zel

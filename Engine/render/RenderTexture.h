// zel::RenderTexture: an off-screen render target that materials sample like
// a texture. A camera renders into it (AttachCamera), and every material that
// bound it sees the image rendered last: two complete sets of images are
// kept, a camera renders into the write entry while materials sample the read
// entry, and each finished render swaps them (NextFrame) and points every
// user's descriptor at the new read entry (UpdateDescriptorSets). Until the
// first render a material that binds it shows the engine's default texture.
//
// Made with Settings::singleEntry, it keeps one set of images, which is both
// the write and the read entry: half the memory, for a texture whose readers
// may see it change under them. The per-frame renderer waits for every
// frame's passes before the next frame's render-texture cameras start and
// waits for each of those cameras before the window passes that sample its
// texture, so a sampler there sees the finished image either way.
//
// The colour images take the main window's format, so the cameras' render
// passes and the pipelines made for the windows fit them. A camera needs both
// colour and depth (its passes have both attachments): a render texture made
// without one of them has no framebuffer and refuses cameras with an error
// line.
//
// Known limits: main thread only; no resize. GPU objects are released through
// the deferred-destruction lists.
#pragma once

#include "Engine/assets/Texture.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

namespace zel {

class Camera;
class Material;

class RenderTexture final : public Texture {
public:
  struct DescriptorUser {
    Material* material = nullptr;
    uint32_t binding = 0;
    VkDescriptorSet set = VK_NULL_HANDLE;
  };
  struct FrameEntry {
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    bool rendered = false;
    bool colourMade = false;
    VkImage colourImage = VK_NULL_HANDLE;
    VkImageView colourView = VK_NULL_HANDLE;
    VkSampler colourSampler = VK_NULL_HANDLE;
    VkDeviceMemory colourMemory = VK_NULL_HANDLE;
    bool depthMade = false;
    VkImage depthImage = VK_NULL_HANDLE;
    VkImageView depthView = VK_NULL_HANDLE;
    VkSampler depthSampler = VK_NULL_HANDLE;
    VkDeviceMemory depthMemory = VK_NULL_HANDLE;
  };

  struct Settings {
    bool colour = true;
    bool depth = true;
    uint8_t magnificationFilter = textureFilterLinear;
    // textureFilterDefault: the same as the magnification filter.
    uint8_t minificationFilter = textureFilterDefault;
    // One entry instead of two (see above).
    bool singleEntry = false;
  };

  // 255 as minification filter: the same as the magnification filter.
  RenderTexture(uint16_t width, uint16_t height, bool colour = true, bool depth = true,
                uint8_t magnificationFilter = textureFilterLinear, uint8_t minificationFilter = textureFilterDefault);
  RenderTexture(uint16_t width, uint16_t height, const Settings& settings);
  ~RenderTexture() override;

  bool IsRenderTexture() const override { return true; }

  // Makes the camera render into this texture (at its size) from the next
  // frame; false with an error line when the texture has no framebuffer.
  bool AttachCamera(Camera& camera);
  // Called by the camera when it leaves this target.
  void RemoveCamera(const Camera* camera);

  // current image, sampler and view := the read entry's colour objects.
  void UpdateCurrentFrame();
  // Read and write index each advance by one (wrapping at the entry count); the new read entry counts as rendered.
  void NextFrame();
  void AddUser(Material* material, uint8_t binding, VkDescriptorSet set);
  // Removes the first user with that material and binding; nothing when none matches.
  void RemoveUser(Material* material, uint8_t binding);
  // Every user's descriptor := the read entry's colour view and sampler, written at once.
  void UpdateDescriptorSets();

  // The write entry's framebuffer (what a camera renders into).
  VkFramebuffer WriteFramebuffer() const { return entries[writeIndex].framebuffer; }
  const FrameEntry& ReadEntry() const { return entries[readIndex]; }
  const FrameEntry& Entry(int index) const { return entries[index]; }
  const std::vector<DescriptorUser>& Users() const { return users; }
  const std::vector<Camera*>& Cameras() const { return cameras; }
  uint8_t ReadIndex() const { return readIndex; }
  uint8_t WriteIndex() const { return writeIndex; }
  // 2, or 1 when made with Settings::singleEntry.
  uint8_t EntryCount() const { return entryCount; }
  int32_t Width() const { return width32; }
  int32_t Height() const { return height32; }

  VkImage currentImage = VK_NULL_HANDLE;
  VkSampler currentSampler = VK_NULL_HANDLE;
  VkImageView currentView = VK_NULL_HANDLE;
  bool hasColour = false;
  bool hasDepth = false;

private:
  void MakeEntry(FrameEntry& entry);

  std::vector<DescriptorUser> users;
  uint8_t entryCount = 2;
  uint8_t readIndex = 1;
  uint8_t writeIndex = 0;
  FrameEntry entries[2];
  int32_t width32 = 0;
  int32_t height32 = 0;
  std::vector<Camera*> cameras;
};

} // namespace zel

// Blitting: the post-processing path of window cameras. A camera whose blit
// chain has an enabled pass renders into one of two shared off-screen colour
// images (ping-pong) with a shared depth image; the renderer then draws a
// full-window quad that samples that image with pass 0's material.
//
// Module state: the blit scene and camera, every camera's blit target (its
// framebuffers on both images and its 24-byte ZEL_BLIT block), the image size
// (one pixel wider and higher than the largest camera resolution ever seen,
// never shrinking) and the blit state (0 nothing, 1 rebuild dirty targets, 2
// rebuild all).
//
// Known limits: main thread only. Cameras do not hold their chain and target
// themselves: both are kept here per camera (BlitChainOf, BlitTargetOf) and
// dropped once the camera left the camera list (checked every frame update).
// Images are made at the first frame update after a chain got a pass, so an
// engine without post-processing holds no blit images. Blitting into render
// textures is refused by the renderer.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/render/BlitChain.h"
#include "Engine/vulkan/Buffer.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace zel {

class Blitting;
class Camera;
class Material;
class Object2D;
class Renderer2D;
class Scene;

struct BlitImage {
  Blitting* owner = nullptr;
  int32_t layout = 0; // VkImageLayout the image is known to be in
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkImage image = VK_NULL_HANDLE;
  VkImageView view = VK_NULL_HANDLE;
  VkSampler sampler = VK_NULL_HANDLE;
  sptr<Object2D*> quadObject;
  sptr<Renderer2D*> quadRenderer;
  sptr<Material*> material;
  Camera* sourceCamera = nullptr;

  void MakeQuad();
};

// The ZEL_BLIT block.
struct BlitBlock {
  float imageSize[2] = {0, 0};
  float cameraSize[2] = {0, 0};
  float blitCameraSize[2] = {0, 0};
};
static_assert(sizeof(BlitBlock) == 24, "ZEL_BLIT is 24 bytes");

class CameraBlitTarget {
public:
  CameraBlitTarget();
  CameraBlitTarget(const CameraBlitTarget&) = delete;
  CameraBlitTarget& operator=(const CameraBlitTarget&) = delete;
  ~CameraBlitTarget();

  // Stores the size, marks the target dirty and grows the images to fit.
  void SetResolution(int newWidth, int newHeight);
  VkFramebuffer GetFramebuffer() const;
  void Rebuild();
  // Creates the blit buffer when it has none yet.
  void EnsureBuffer();

  int32_t passCounter = 0;
  Camera* camera = nullptr;
  VkFramebuffer framebufferA = VK_NULL_HANDLE;
  VkFramebuffer framebufferB = VK_NULL_HANDLE;
  vk::Buffer blitBuffer;
  int32_t width = 0;
  int32_t height = 0;
  bool dirty = true;
};

class Blitting {
public:
  Blitting();
  Blitting(const Blitting&) = delete;
  Blitting& operator=(const Blitting&) = delete;

  // Start-up step "Blitting_Init" (count 1, the main window's width and
  // height): the blit camera is made at that size (1920 x 1080 when either is
  // not positive) and then follows the main window.
  static void Init(int count, int width, int height);
  static void FrameUpdate();
  static void Shutdown();

  void CreateImages();
  void DestroyImages();
  BlitImage* GetCurrentImage() { return currentIsA ? &imageA : &imageB; }
  BlitImage* GetOtherImage() { return currentIsA ? &imageB : &imageA; }
  void Swap() { currentIsA = !currentIsA; }
  BlitImage* SetSourceCamera(Camera* camera);
  void TransitionToColorAttachment(bool current);
  void TransitionToShaderRead(bool current);
  bool ImagesMade() const { return imageA.image != VK_NULL_HANDLE; }

  VkDeviceMemory depthMemory = VK_NULL_HANDLE;
  VkImage depthImage = VK_NULL_HANDLE;
  VkImageView depthView = VK_NULL_HANDLE;
  BlitImage imageA;
  BlitImage imageB;
  bool currentIsA = true;

private:
  void Transition(bool current, int32_t target);
};

struct BlitModule {
  Blitting* instance = nullptr;
  Scene* scene = nullptr;
  sptr<Camera*> camera;
  std::vector<CameraBlitTarget*> targets;
  uint32_t imageWidth = 0;
  uint32_t imageHeight = 0;
  uint8_t blitState = 0;
  bool resize = false;
  // The size Init was given: the blit camera's size when it was made.
  int32_t startWidth = 0;
  int32_t startHeight = 0;
};
extern BlitModule blitModule;

// A camera's chain and target, made on first use and dropped when the camera
// is destroyed (Camera::destroyedHook).
BlitChain& BlitChainOf(Camera* camera);
CameraBlitTarget& BlitTargetOf(Camera* camera);
// The chain when the camera has one, else null.
BlitChain* FindBlitChain(const Camera* camera);

} // namespace zel

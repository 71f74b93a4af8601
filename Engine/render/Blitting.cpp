// Blitting: shared ping-pong images, per-camera blit targets and the blit
// camera (see Blitting.h).
#include "Engine/render/Blitting.h"
#include "Engine/render/detail/Messages.h"

#include "Engine/core/Log.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderer2D.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Scene.h"
#include "Engine/scene/Transform2D.h"
#include "Engine/vulkan/DeferredDestruction.h"
#include "Engine/vulkan/Image.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "Engine/vulkan/VulkanContext.h"

#include <algorithm>
#include <map>

namespace zel {

// The one module state shared by the blit images, every CameraBlitTarget and the frame update;
// Init fills it and Shutdown releases the instance and the blit camera.
BlitModule blitModule;

namespace {

// Owning both pointers here means erasing a map entry frees the camera's chain and target
// together, and the target's destructor then takes itself out of blitModule.targets.
struct CameraBlitData {
  std::unique_ptr<BlitChain> chain;
  std::unique_ptr<CameraBlitTarget> target;
};
// Keyed by camera address. BlitTargetOf and BlitChainOf create entries on demand, ForgetBlitCamera
// erases one when its camera is destroyed, and Shutdown clears them all.
std::map<const Camera*, CameraBlitData> perCamera;

// The colour images take the main window's format so that framebuffers built on the window's
// render pass accept them; with no window, or an undefined format, B8G8R8A8 sRGB is used.
VkFormat ColourFormat() {
  return vkContext.mainWindow && vkContext.mainWindow->format != VK_FORMAT_UNDEFINED ? vkContext.mainWindow->format
                                                                                   : VK_FORMAT_B8G8R8A8_SRGB;
}

// Grows the shared image size to one pixel more than the given resolution on each axis and never
// shrinks it. Example: with images at 1921 x 1081, a camera at 2560 x 1080 makes the width 2561
// while the height stays 1081, because 1080 + 1 is not larger. Any growth sets resize and state 2,
// so the next FrameUpdate remakes the images and rebuilds every target.
void GrowImages(int width, int height) {
  if (blitModule.imageWidth < static_cast<uint32_t>(width) + 1) {
    blitModule.imageWidth = static_cast<uint32_t>(width) + 1;
    blitModule.resize = true;
    blitModule.blitState = 2;
  }
  if (blitModule.imageHeight < static_cast<uint32_t>(height) + 1) {
    blitModule.imageHeight = static_cast<uint32_t>(height) + 1;
    blitModule.resize = true;
    blitModule.blitState = 2;
  }
}

// Makes one ping-pong colour image at the current module size. It can serve as a colour
// attachment, as a sampled texture for the blit quad and as a transfer destination, and it gets a
// linear, repeating sampler.
void MakeColourImage(BlitImage& image) {
  const uint32_t w = blitModule.imageWidth, h = blitModule.imageHeight;
  const VkFormat format = ColourFormat();
  CreateImage(w, h, 1, format, VK_IMAGE_TILING_OPTIMAL,
              VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT,
              VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, &image.image, &image.memory, false);
  image.view = CreateImageView(image.image, format, VK_IMAGE_ASPECT_COLOR_BIT, 1);
  VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
  info.magFilter = info.minFilter = VK_FILTER_LINEAR;
  info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
  info.addressModeU = info.addressModeV = info.addressModeW = VK_SAMPLER_ADDRESS_MODE_REPEAT;
  info.minLod = info.maxLod = 0;
  vkCreateSampler(vkContext.device, &info, nullptr, &image.sampler);
  // 0 is VK_IMAGE_LAYOUT_UNDEFINED, so the first Transition on a new image starts from undefined.
  image.layout = 0;
}

// Queues each non-null handle for deferred destruction and then nulls all four. ImagesMade turns
// false as a result, and a second call finds nothing to queue.
void DestroyColourImage(BlitImage& image) {
  if (image.image) Graphics::QueueDestroyImage(image.image);
  if (image.sampler) Graphics::QueueDestroySampler(image.sampler);
  if (image.view) Graphics::QueueDestroyImageView(image.view);
  if (image.memory) Graphics::QueueFreeMemory(image.memory);
  image.image = VK_NULL_HANDLE;
  image.sampler = VK_NULL_HANDLE;
  image.view = VK_NULL_HANDLE;
  image.memory = VK_NULL_HANDLE;
}

// Used before Rebuild makes new framebuffers and when a target is destroyed; the handles are
// nulled so neither path queues the same framebuffer twice.
void DestroyFramebuffers(CameraBlitTarget& target) {
  if (target.framebufferA) Graphics::QueueDestroyFramebuffer(target.framebufferA);
  if (target.framebufferB) Graphics::QueueDestroyFramebuffer(target.framebufferB);
  target.framebufferA = target.framebufferB = VK_NULL_HANDLE;
}

} // namespace

// ---- images ---------------------------------------------------------------------

void BlitImage::MakeQuad() {
  // The quad belongs on the blit camera's canvas; before Init has made that camera, the image gets
  // no quad.
  Camera* blitCamera = blitModule.camera.Get();
  if (blitCamera == nullptr) return;
  // The canvas is bound only while the quad object is made; the last line of this method unbinds
  // it again.
  Zel::BindCanvas(blitCamera->GetCanvas());
  quadObject = Object2D::Create("unnamed object");
  Transform2D* t = static_cast<Transform2D*>(quadObject->transform);
  t->SetAnchorFunction(AnchorMiddle);
  t->SetScaleFunction(ScaleModeStretchXY);
  quadRenderer = quadObject->AddComponent<Renderer2D>();
  t->SetScale2D(2, 2);
  quadRenderer->SetMesh(Mesh::CreateQuad(true));
  // Each image owns its own material on the "defaultBlit" pipeline, and Shutdown drops the handle
  // it keeps here.
  material = sptr<Material*>(new Material(GetPipeline("defaultBlit")));
  quadRenderer->SetMaterial(material);
  Zel::BindCanvas(sptr<Canvas*>());
}

// The quads are made before the images. CreateImages returns early while the module size is still
// zero; in that case FrameUpdate makes the images once a target resolution has grown the size.
Blitting::Blitting() {
  imageA.owner = imageB.owner = this;
  imageA.MakeQuad();
  imageB.MakeQuad();
  CreateImages();
}

void Blitting::CreateImages() {
  // Without a size or a device nothing is made, so ImagesMade stays false and FrameUpdate tries
  // again.
  if (blitModule.imageWidth == 0 || blitModule.imageHeight == 0 || vkContext.device == VK_NULL_HANDLE) return;
  MakeColourImage(imageA);
  MakeColourImage(imageB);
  // One depth-stencil image serves both colour images, since Rebuild attaches it to both
  // framebuffers of every target.
  const VkFormat depthFormat = FindDepthFormat(true);
  CreateImage(blitModule.imageWidth, blitModule.imageHeight, 1, depthFormat, VK_IMAGE_TILING_OPTIMAL,
              VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT,
              VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, &depthImage, &depthMemory, false);
  depthView = CreateImageView(depthImage, depthFormat, VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT, 1);
  // New images make every target's framebuffers stale, so state 2 asks the following state check
  // in FrameUpdate to rebuild all targets.
  blitModule.blitState = 2;
}

// Only queues destruction; the targets keep framebuffers on the old views until their Rebuild
// replaces them.
void Blitting::DestroyImages() {
  DestroyColourImage(imageA);
  DestroyColourImage(imageB);
  if (depthImage) Graphics::QueueDestroyImage(depthImage);
  if (depthView) Graphics::QueueDestroyImageView(depthView);
  if (depthMemory) Graphics::QueueFreeMemory(depthMemory);
  depthImage = VK_NULL_HANDLE;
  depthView = VK_NULL_HANDLE;
  depthMemory = VK_NULL_HANDLE;
}

// Records which camera renders into the current image and returns that image.
BlitImage* Blitting::SetSourceCamera(Camera* camera) {
  GetCurrentImage()->sourceCamera = camera;
  return GetCurrentImage();
}

// Each image's layout is tracked here, so a transition is recorded only when the layout really
// changes, and it is skipped before the images exist. The barrier goes into
// vkContext.renderCommandBuffer, so the call must happen while that buffer is recording.
void Blitting::Transition(bool current, int32_t target) {
  BlitImage& image = current ? *GetCurrentImage() : *GetOtherImage();
  if (image.layout == target || image.image == VK_NULL_HANDLE) return;
  TransitionImageLayout(image.image, VK_IMAGE_ASPECT_COLOR_BIT, vkContext.renderCommandBuffer,
                        static_cast<VkImageLayout>(image.layout), static_cast<VkImageLayout>(target), 1);
  image.layout = target;
}

void Blitting::TransitionToColorAttachment(bool current) { Transition(current, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL); }
void Blitting::TransitionToShaderRead(bool current) { Transition(current, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL); }

// ---- targets ---------------------------------------------------------------------

CameraBlitTarget::CameraBlitTarget() {
  // Registers with the module so that FrameUpdate follows this target's camera and rebuilds it.
  // Setting state 1 only from 0 keeps a pending 2 in place.
  blitModule.targets.push_back(this);
  if (blitModule.blitState == 0) blitModule.blitState = 1;
}

// Leaves the module list, so FrameUpdate never walks a freed target; this runs when perCamera
// drops the entry.
CameraBlitTarget::~CameraBlitTarget() {
  DestroyFramebuffers(*this);
  auto& list = blitModule.targets;
  const auto found = std::find(list.begin(), list.end(), this);
  if (found != list.end()) list.erase(found);
  if (blitBuffer != nullptr) Graphics::FreeBuffer(blitBuffer);
}

void CameraBlitTarget::EnsureBuffer() {
  // One uniform buffer per target holds the 24-byte BlitBlock; it is made once and then refilled
  // on each Rebuild.
  if (blitBuffer == nullptr) Graphics::CreateBuffer(sizeof(BlitBlock), blitBuffer, BufferType::Uniform);
}

// A smaller resolution keeps the old images and only leaves this target dirty, so a state 1
// rebuild picks it up.
void CameraBlitTarget::SetResolution(int newWidth, int newHeight) {
  width = newWidth;
  height = newHeight;
  dirty = true;
  if (blitModule.blitState == 0) blitModule.blitState = 1;
  GrowImages(newWidth, newHeight);
}

// Follows the current image, so after a Swap the target draws into the other image; with no
// instance it returns framebufferA.
VkFramebuffer CameraBlitTarget::GetFramebuffer() const {
  const Blitting* blitting = blitModule.instance;
  return blitting == nullptr || blitting->currentIsA ? framebufferA : framebufferB;
}

void CameraBlitTarget::Rebuild() {
  Blitting* blitting = blitModule.instance;
  // Returns while the images do not exist yet; dirty stays true, so the target is still marked for
  // a later rebuild.
  if (blitting == nullptr || !blitting->ImagesMade()) return;
  DestroyFramebuffers(*this);
  // Builds one framebuffer per ping-pong image. Each holds that image's colour view plus the
  // shared depth view and spans the full image size rather than the camera's size.
  const BlitImage* images[2] = {&blitting->imageA, &blitting->imageB};
  VkFramebuffer* out[2] = {&framebufferA, &framebufferB};
  for (int k = 0; k < 2; ++k) {
    const VkImageView views[2] = {images[k]->view, blitting->depthView};
    VkFramebufferCreateInfo info{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
    // Built against the window's first render pass, so the attachment order here is colour first,
    // then depth.
    info.renderPass = vkContext.windowRenderPasses[0];
    info.attachmentCount = 2;
    info.pAttachments = views;
    info.width = blitModule.imageWidth;
    info.height = blitModule.imageHeight;
    info.layers = 1;
    vkCreateFramebuffer(vkContext.device, &info, nullptr, out[k]);
  }
  EnsureBuffer();
  // Example: images at 1921 x 1081, a camera at 1280 x 720 and a blit camera at 1920 x 1080 give
  // imageSize 1921,1081, cameraSize 1280,720 and blitCameraSize 1920,1080. Without a blit camera
  // the last pair stays 0,0.
  BlitBlock block;
  block.imageSize[0] = static_cast<float>(blitModule.imageWidth);
  block.imageSize[1] = static_cast<float>(blitModule.imageHeight);
  block.cameraSize[0] = static_cast<float>(width);
  block.cameraSize[1] = static_cast<float>(height);
  if (Camera* blitCamera = blitModule.camera.Get()) {
    block.blitCameraSize[0] = blitCamera->resolution.x;
    block.blitCameraSize[1] = blitCamera->resolution.y;
  }
  Graphics::BufferData(blitBuffer, 0, sizeof(block), &block);
  // The chain's passes update their descriptor sets only after the framebuffers and the block have
  // changed.
  if (BlitChain* chain = FindBlitChain(camera))
    for (BlitPass& pass : chain->passes) pass.UpdateDescriptorSets();
  dirty = false;
}

// ---- per camera ------------------------------------------------------------------

static void ForgetBlitCamera(const Camera* camera) { perCamera.erase(camera); }

// Setting the hook on every call keeps it in place whenever any camera has records; Shutdown
// clears it. The target is made on first use and sized from its camera, which also grows the
// images.
CameraBlitTarget& BlitTargetOf(Camera* camera) {
  // A camera's records go with it, so a new camera at the same address starts clean.
  Camera::destroyedHook = ForgetBlitCamera;
  // operator[] inserts an empty entry for an unknown camera. A null camera gets such an entry too,
  // and its target keeps a zero resolution.
  CameraBlitData& data = perCamera[camera];
  if (!data.target) {
    data.target = std::make_unique<CameraBlitTarget>();
    data.target->camera = camera;
    if (camera)
      data.target->SetResolution(static_cast<int>(camera->resolution.x), static_cast<int>(camera->resolution.y));
  }
  return *data.target;
}

BlitChain& BlitChainOf(Camera* camera) {
  // Making the target first means every camera with a chain also has a target, and the images have
  // grown to that camera's size.
  BlitTargetOf(camera);
  // std::map keeps its entries in place on insert, so this lookup finds the same entry
  // BlitTargetOf filled.
  CameraBlitData& data = perCamera[camera];
  if (!data.chain) data.chain = std::make_unique<BlitChain>(camera);
  return *data.chain;
}

// Creates nothing. When the camera has no chain, Rebuild gets null and skips the descriptor
// update.
BlitChain* FindBlitChain(const Camera* camera) {
  const auto found = perCamera.find(camera);
  return found == perCamera.end() ? nullptr : found->second.chain.get();
}

// ---- module ------------------------------------------------------------------------

void Blitting::Init(int count, int width, int height) {
  // The unsigned cast makes a negative count print the error as well. Only a count of exactly 1
  // makes the instance; 0 makes the scene and camera without one.
  if (static_cast<unsigned>(count) > 1) PrintError(messages::render::tooManyInstances);
  blitModule.scene = new Scene("blitting scene");
  // Camera::Create runs while the blit scene is bound, and the caller's scene is bound again at
  // the end.
  Scene* previous = Zel::GetBoundScene();
  Zel::BindScene(blitModule.scene);
  const bool sized = width > 0 && height > 0;
  // Example: Init(1, 0, 720) counts as unsized, so the blit camera starts at 1920 x 1080.
  blitModule.startWidth = sized ? width : 1920;
  blitModule.startHeight = sized ? height : 1080;
  blitModule.camera = Camera::Create(blitModule.startWidth, blitModule.startHeight, 0);
  blitModule.camera->SetRenderTargetWindow(0);
  blitModule.camera->SetAutoResolution(true);
  blitModule.camera->clearColor = Vector4(1, 0, 0, 1);
  if (count == 1) blitModule.instance = new Blitting();
  Zel::BindScene(previous);
  // Leaves no canvas bound on every path, including a count of 0, where no quad binds one.
  Zel::BindCanvas(sptr<Canvas*>());
}

void Blitting::FrameUpdate() {
  // Targets follow their cameras' resolutions.
  for (CameraBlitTarget* target : blitModule.targets) {
    const Camera* camera = target->camera;
    if (camera == nullptr) continue;
    // The float resolution is truncated to whole pixels. A change marks the target dirty and may
    // grow the images.
    const int w = static_cast<int>(camera->resolution.x), h = static_cast<int>(camera->resolution.y);
    if (w != target->width || h != target->height) target->SetResolution(w, h);
  }
  Blitting* blitting = blitModule.instance;
  if (blitting == nullptr) return; // only Init with a count of 1 makes the images
  // Remakes the images after a growth, or makes them for the first time once a size exists, in
  // case the constructor ran while the size was 0. DestroyImages on images that were never made
  // queues nothing, because every handle is null.
  if (blitModule.resize || (!blitting->ImagesMade() && blitModule.imageWidth != 0)) {
    blitting->DestroyImages();
    blitting->CreateImages();
  }
  // State 2 rebuilds every target because the images are new; state 1 rebuilds only targets whose
  // resolution changed. Both flags are cleared afterwards, so the images stay as they are until
  // the next growth.
  if (blitModule.blitState == 2) {
    for (CameraBlitTarget* target : blitModule.targets) target->Rebuild();
  } else if (blitModule.blitState == 1) {
    for (CameraBlitTarget* target : blitModule.targets)
      if (target->dirty) target->Rebuild();
  }
  blitModule.blitState = 0;
  blitModule.resize = false;
}

void Blitting::Shutdown() {
  // Clearing the map destroys every chain and target, whose destructors queue their framebuffers
  // and free their buffers. The hook is cleared as well, so a camera destroyed later does not
  // reach the emptied map.
  perCamera.clear();
  Camera::destroyedHook = nullptr;
  if (Blitting* blitting = blitModule.instance) {
    blitting->DestroyImages();
    // Releases both images' material, renderer and object handles before the instance is deleted.
    for (BlitImage* image : {&blitting->imageB, &blitting->imageA}) {
      image->material = sptr<Material*>();
      image->quadRenderer = sptr<Renderer2D*>();
      image->quadObject = sptr<Object2D*>();
    }
    delete blitting;
    blitModule.instance = nullptr;
  }
  // Releases the module's handle on the blit camera.
  blitModule.camera = sptr<Camera*>();
}

} // namespace zel

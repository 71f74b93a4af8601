// Blit chains and passes (see BlitChain.h).
#include "Engine/render/BlitChain.h"

#include "Engine/core/Log.h"
#include "Engine/render/Blitting.h"
#include "Engine/render/Material.h"
#include "Engine/render/detail/Messages.h"
#include "Engine/scene/Camera.h"
#include "Engine/vulkan/DeferredDescriptor.h"
#include "Engine/vulkan/Pipeline.h"
#include "Engine/vulkan/PipelineRegistry.h"

#include <algorithm>
#include <utility>

namespace zel {

namespace {
// Every call builds a new material on the "defaultBlit" pipeline; none is shared between passes.
sptr<Material*> DefaultBlitMaterial() { return sptr<Material*>(new Material(GetPipeline("defaultBlit"))); }

// A binding counts as present when its setSlot differs from a default-constructed
// ReservedBinding's.
bool Present(const Pipeline::ReservedBinding& binding) { return binding.setSlot != Pipeline::ReservedBinding{}.setSlot; }
} // namespace

BlitPass::BlitPass(sptr<Material*> passMaterial, Camera* owner) : material(std::move(passMaterial)), camera(owner) {
  // An unsuitable material leaves both sets null, so HasSets is false and the pass draws straight,
  // without a blit.
  if (!IsSuitable()) return;
  WriteCameraBlock();
  AllocateSets();
}

BlitPass::BlitPass(BlitPass&& other) noexcept
    : material(std::move(other.material)), setA(other.setA), setB(other.setB), camera(other.camera),
      enabled(other.enabled) {
  // Nulled so that the moved-from pass's destructor hands nothing to QueueDescriptorSetFree.
  other.setA = other.setB = VK_NULL_HANDLE;
}

BlitPass& BlitPass::operator=(BlitPass&& other) noexcept {
  if (this == &other) return *this;
  // The current sets are released before being overwritten. This also frees the erased pass's sets
  // when Remove shifts later passes down.
  if (setA != VK_NULL_HANDLE) {
    const VkDescriptorSet sets[2] = {setA, setB};
    QueueDescriptorSetFree(sets, 2);
  }
  material = std::move(other.material);
  setA = other.setA;
  setB = other.setB;
  camera = other.camera;
  enabled = other.enabled;
  other.setA = other.setB = VK_NULL_HANDLE;
  return *this;
}

BlitPass::~BlitPass() {
  if (setA != VK_NULL_HANDLE) {
    const VkDescriptorSet sets[2] = {setA, setB};
    QueueDescriptorSetFree(sets, 2);
  }
}

bool BlitPass::IsSuitable() const {
  Material* m = material.Get();
  Pipeline* p = m ? m->GetPipeline() : nullptr;
  // The error line names "nullptr" when no material is set.
  const std::string name = m ? m->GetName() : "nullptr";
  if (p == nullptr || !Present(p->BlitBinding())) {
    PrintError(messages::render::unsuitableStart + name + messages::render::lacksBlit);
    return false;
  }
  if (!Present(p->BlitSamplerBinding())) {
    PrintError(messages::render::unsuitableStart + name + messages::render::lacksSampler);
    return false;
  }
  return true;
}

void BlitPass::AllocateSets() {
  Pipeline* p = material->GetPipeline();
  // Both sets come from the layout at the ZEL_BLIT set slot; the sampler lives at binding 1 of
  // that same set.
  const VkDescriptorSetLayout layout = p->setLayouts[p->BlitBinding().setSlot];
  setA = AllocateDescriptorSet(layout);
  setB = AllocateDescriptorSet(layout);
}

void BlitPass::WriteCameraBlock() {
  CameraBlitTarget& target = BlitTargetOf(camera);
  target.EnsureBuffer();
  BlitBlock block;
  // Image and camera size are both the blit module's image size. blitCameraSize keeps BlitBlock's
  // defaults when the module has no camera.
  block.imageSize[0] = block.cameraSize[0] = static_cast<float>(blitModule.imageWidth);
  block.imageSize[1] = block.cameraSize[1] = static_cast<float>(blitModule.imageHeight);
  if (Camera* blitCamera = blitModule.camera.Get()) {
    block.blitCameraSize[0] = blitCamera->resolution.x;
    block.blitCameraSize[1] = blitCamera->resolution.y;
  }
  Graphics::BufferData(target.blitBuffer, 0, sizeof(block), &block);
}

void BlitPass::UpdateDescriptorSets() {
  if (!IsSuitable() || !HasSets()) return;
  Pipeline* p = material->GetPipeline();
  const CameraBlitTarget& target = BlitTargetOf(camera);
  for (VkDescriptorSet set : {setA, setB}) {
    DeferredDescriptorWrite request;
    // The buffer handle starts null; SetBuffer puts the camera target's blit buffer into the
    // request.
    VkDescriptorBufferInfo info{VK_NULL_HANDLE, 0, sizeof(BlitBlock)};
    request.write.dstSet = set;
    request.write.dstBinding = p->BlitBinding().binding;
    request.write.descriptorCount = 1;
    request.write.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    request.write.pBufferInfo = &info;
    request.SetBuffer(target.blitBuffer);
    request.Queue();
  }
  Blitting* blitting = blitModule.instance;
  // Without a Blitting instance or its images, only the uniform-buffer binding is written.
  if (blitting == nullptr || !blitting->ImagesMade()) return;
  const BlitImage* images[2] = {&blitting->imageA, &blitting->imageB};
  const VkDescriptorSet sets[2] = {setA, setB};
  // setA always samples imageA and setB samples imageB.
  for (int k = 0; k < 2; ++k) {
    DeferredDescriptorWrite request;
    VkDescriptorImageInfo info{images[k]->sampler, images[k]->view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    request.write.dstSet = sets[k];
    request.write.dstBinding = 1;
    request.write.descriptorCount = 1;
    request.write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    request.write.pImageInfo = &info;
    request.Queue();
  }
}

void BlitPass::SetMaterial(sptr<Material*> newMaterial) {
  // An empty handle falls back to a fresh default blit material.
  material = newMaterial.Get() ? std::move(newMaterial) : DefaultBlitMaterial();
  UpdateDescriptorSets();
  WriteCameraBlock();
  BlitTargetOf(camera).dirty = true;
  // Only a state of 0 is raised to 1; any other value is left as it is.
  if (blitModule.blitState == 0) blitModule.blitState = 1;
}

void BlitChain::Add(sptr<Material*> material) {
  if (!material.Get()) material = DefaultBlitMaterial();
  // A growing vector moves its passes with the noexcept move constructor, so their sets move
  // rather than being freed.
  passes.emplace_back(std::move(material), camera);
  passes.back().UpdateDescriptorSets();
  if (blitModule.blitState == 0) blitModule.blitState = 1;
}

int BlitChain::CountEnabled() const {
  return static_cast<int>(std::count_if(passes.begin(), passes.end(), [](const BlitPass& p) { return p.enabled; }));
}

void BlitChain::Remove(int index) {
  // Out-of-range indices are ignored.
  if (index >= 0 && index < Count()) passes.erase(passes.begin() + index);
}

} // namespace zel

// zel::Material: descriptor slots, texture and buffer bindings by name, and the
// process-wide error and default materials.
#include "Engine/render/Material.h"

#include "Engine/assets/Texture.h"
#include "Engine/core/Log.h"
#include "Engine/render/detail/Messages.h"
#include "Engine/render/RenderTexture.h"
#include "Engine/vulkan/DeferredDescriptor.h"
#include "Engine/vulkan/Memory.h"
#include "Engine/vulkan/Pipeline.h"
#include "Engine/vulkan/PipelineRegistry.h"

#include <algorithm>
#include <array>

namespace zel {

namespace msg = messages::render;

// Filled by Material_Init and emptied by Material_Shutdown; CreateDefault dereferences
// defaultMaterial, so it needs Material_Init to have run first.
MaterialDefaults materialDefaults;

Material::Material(Pipeline* givenPipeline) { Construct(msg::unnamed, givenPipeline); }

Material::Material(std::string givenName, Pipeline* givenPipeline) { Construct(givenName, givenPipeline); }

// Shares nothing with the other material but its name and pipeline: Construct allocates new sets
// and rebinds defaults.
Material::Material(const Material& other) : Resources::EngineResource() { Construct(other.name, other.pipeline); }

void Material::Construct(const std::string& givenName, Pipeline* givenPipeline) {
  kind = Resources::resourceKindMaterial;
  subKind = 0;
  cameraSetWritten = 0;
  // With a null pipeline the given name is not kept; the material is named unnamedMaterial plus
  // missingSuffix, and givenName only appears in the error.
  name = msg::unnamedMaterial;
  if (givenPipeline != nullptr) {
    name = givenName;
    pipeline = givenPipeline;
  } else {
    PrintError(msg::nullPipelinePrefix + givenName + msg::nullPipelineSuffix);
    pipeline = zel::GetPipeline(msg::missingShaderPipeline);
    name += msg::missingSuffix;
    // Without the missing-shader pipeline there is nothing to build on.
    if (pipeline == nullptr) FatalError(msg::nullPipelinePrefix + givenName + msg::nullPipelineSuffix);
  }

  const size_t setCount = pipeline->setCount;
  // Rejecting more than maxDescriptorSets keeps the uint8_t slotCount and the fixed 32-entry array
  // in the destructor from overflowing.
  if (setCount > maxDescriptorSets)
    FatalError(msg::tooManySetsPrefix + name + msg::tooManySetsMiddle + std::to_string(setCount) +
               msg::tooManySetsSuffix + std::to_string(maxDescriptorSets) + ".");
  slotCount = static_cast<uint8_t>(setCount);
  slots = std::make_unique<DescriptorSlot[]>(setCount);

  const uint8_t cameraPosition = pipeline->CameraBinding().setSlot;
  // CameraBinding gives a position in the pipeline's set arrays; it is translated to a set number
  // here because slots are reordered below and positions stop matching.
  const int cameraSet = cameraPosition < setCount ? pipeline->setNumbers[cameraPosition] : noCameraSlot;

  for (size_t k = 0; k < setCount; ++k) {
    DescriptorSlot& slot = slots[k];
    // A set listed in sharedSets uses the pipeline's own descriptor set, or null when the pipeline
    // has fewer sets than setCount; every other set is allocated per material.
    slot.owned = std::find(pipeline->sharedSets.begin(), pipeline->sharedSets.end(), k) == pipeline->sharedSets.end();
    slot.set = k < pipeline->descriptorSets.size() ? pipeline->descriptorSets[k] : VK_NULL_HANDLE;
    slot.setNumber = pipeline->setNumbers[k];
    // The camera set is always the material's own: the draw code binds it
    // with a per-camera offset.
    if (slot.owned || slot.setNumber == cameraSet) slot.set = AllocateDescriptorSet(pipeline->setLayouts[k]);
  }
  // Slots end up ordered by set number; stable_sort keeps the pipeline order among equal numbers.
  // cameraSlotIndex is searched after the sort, so it indexes the sorted array that GetSlot and
  // the destructor use.
  std::stable_sort(slots.get(), slots.get() + setCount,
                   [](const DescriptorSlot& a, const DescriptorSlot& b) { return a.setNumber < b.setNumber; });
  cameraSlotIndex = noCameraSlot;
  for (uint8_t k = 0; k < slotCount; ++k)
    if (slots[k].setNumber == cameraSet) {
      cameraSlotIndex = k;
      break;
    }

  if (pipeline->pushConstantSize != 0) {
    // Push constants start zeroed, and every later read or write goes through this block of
    // pushConstantSize bytes.
    pushConstants = std::make_unique<uint8_t[]>(pipeline->pushConstantSize);
    std::fill_n(pushConstants.get(), pipeline->pushConstantSize, uint8_t{0});
  }

  const sptr<Texture*> defaultTexture = DefaultTexture;
  for (const Pipeline::Sampler& sampler : pipeline->samplers) {
    // Each sampler starts with an entry showing the default texture through the sRGB view;
    // SetTextureAt later edits this entry rather than adding one.
    textures.push_back({static_cast<int32_t>(sampler.binding), sampler.set, defaultTexture});
    BindTexture(static_cast<int>(sampler.binding), defaultTexture, sampler.set, true);
  }
  vk::Buffer* nullBuffer = &GpuAllocator::NullBuffer();
  for (const Pipeline::UniformBuffer& block : pipeline->uniformBuffers) {
    // The entry is pushed before SetBuffer, which writes buffers[i] by the block's index and needs
    // that element to exist.
    buffers.push_back(nullBuffer);
    SetBuffer(block.name, nullBuffer);
  }
}

Material::~Material() {
  // A render texture bound here would otherwise keep writing into the freed sets.
  for (TextureBinding& entry : textures)
    if (entry.texture != nullptr && entry.texture->IsRenderTexture())
      static_cast<RenderTexture*>(entry.texture.Get())->RemoveUser(this, static_cast<uint8_t>(entry.binding));
  pushConstants.reset();
  std::array<VkDescriptorSet, maxDescriptorSets> owned{};
  uint32_t count = 0;
  for (uint8_t k = 0; k < slotCount; ++k)
    if ((slots[k].owned || k == cameraSlotIndex) && slots[k].set != VK_NULL_HANDLE) owned[count++] = slots[k].set;
  QueueDescriptorSetFree(owned.data(), count);
}

sptr<Material*> Material::CreateDefault() { return sptr<Material*>(new Material(*materialDefaults.defaultMaterial)); }

// An unknown set number falls back to slot 0, and a material without slots returns a static slot
// whose null set makes every caller skip its write.
const Material::DescriptorSlot& Material::SlotOfSet(int setNumber) const {
  static const DescriptorSlot none{};
  for (uint8_t k = 0; k < slotCount; ++k)
    if (slots[k].setNumber == setNumber) return slots[k];
  return slotCount > 0 ? slots[0] : none;
}

void Material::BindTexture(int binding, const sptr<Texture*>& texture, int setNumber, bool srgb) {
  VkImageView view = VK_NULL_HANDLE;
  VkSampler sampler = VK_NULL_HANDLE;
  // An empty texture means the default texture; if there is none, or it yields no view and
  // sampler, nothing is written and the old descriptor stays.
  const sptr<Texture*> shown = texture != nullptr ? texture : DefaultTexture;
  if (shown == nullptr || !shown->ViewAndSampler(srgb, view, sampler)) return;
  WriteTextureDescriptor(binding, view, sampler, setNumber);
}

void Material::WriteTextureDescriptor(int binding, VkImageView view, VkSampler sampler, int setNumber) {
  const DescriptorSlot& slot = SlotOfSet(setNumber);
  // The write is skipped for a null set, view or sampler, so a half-made texture never reaches the
  // descriptor.
  if (slot.set == VK_NULL_HANDLE || view == VK_NULL_HANDLE || sampler == VK_NULL_HANDLE) return;
  const VkDescriptorImageInfo image{sampler, view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
  DeferredDescriptorWrite request;
  request.write.dstSet = slot.set;
  request.write.dstBinding = static_cast<uint32_t>(binding);
  request.write.dstArrayElement = 0;
  request.write.descriptorCount = 1;
  request.write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
  request.write.pImageInfo = &image; // copied by the queue
  request.Queue();
}

void Material::SetTextureAt(size_t samplerIndex, sptr<Texture*> texture, bool srgb) {
  const Pipeline::Sampler& sampler = pipeline->samplers[samplerIndex];
  const auto binding = static_cast<int32_t>(sampler.binding);
  // Entries are matched by binding number alone, and only the first match is updated.
  for (TextureBinding& entry : textures) {
    if (entry.binding != binding) continue;
    if (entry.texture != nullptr && entry.texture->IsRenderTexture())
      static_cast<RenderTexture*>(entry.texture.Get())->RemoveUser(this, static_cast<uint8_t>(binding));
    entry.texture = texture; // empty for a null texture: the default one is shown
    entry.srgb = srgb;
    if (texture != nullptr && texture->IsRenderTexture()) {
      // The image rendered last, or the default texture until the first render.
      auto* target = static_cast<RenderTexture*>(texture.Get());
      target->AddUser(this, static_cast<uint8_t>(binding), SlotOfSet(sampler.set).set);
      if (target->ReadEntry().rendered)
        WriteTextureDescriptor(binding, target->ReadEntry().colourView, target->ReadEntry().colourSampler, sampler.set);
      else
        BindTexture(binding, sptr<Texture*>(), sampler.set, srgb);
      return;
    }
    BindTexture(binding, texture, sampler.set, srgb);
    return;
  }
}

void Material::SetTexture(const std::string& samplerName, sptr<Texture*> texture, bool srgb) {
  for (size_t i = 0; i < pipeline->samplers.size(); ++i)
    if (pipeline->samplers[i].name == samplerName) return SetTextureAt(i, std::move(texture), srgb);
  PrintError(msg::noTextureNamePrefix + samplerName + msg::noTextureNameSuffix);
}

void Material::SetTexture(int binding, sptr<Texture*> texture, bool srgb) {
  for (size_t i = 0; i < pipeline->samplers.size(); ++i)
    if (static_cast<int>(pipeline->samplers[i].binding) == binding) return SetTextureAt(i, std::move(texture), srgb);
  PrintError(msg::noTextureBindingPrefix + std::to_string(binding) + msg::noTextureBindingSuffix);
}

sptr<Texture*> Material::GetTexture(const std::string& samplerName) const {
  for (const Pipeline::Sampler& sampler : pipeline->samplers) {
    if (sampler.name != samplerName) continue;
    for (const TextureBinding& entry : textures)
      if (entry.binding == static_cast<int32_t>(sampler.binding)) return entry.texture;
    // A sampler of that name without a binding entry gives an empty result and no error.
    return {};
  }
  PrintError(msg::noTextureNamePrefix + samplerName + msg::noTextureNameSuffix);
  return {};
}

sptr<Texture*> Material::GetTexture(int binding) const {
  for (const TextureBinding& entry : textures)
    if (entry.binding == binding) return entry.texture;
  PrintError(msg::noTextureBindingPrefix + std::to_string(binding) + msg::noTextureBindingSuffix);
  return {};
}

void Material::FindTextureBinding(const std::string& samplerName, int& set, int& binding) const {
  set = binding = -1;
  for (const Pipeline::Sampler& sampler : pipeline->samplers)
    if (sampler.name == samplerName) {
      set = sampler.set;
      binding = static_cast<int>(sampler.binding);
      return;
    }
}

void Material::SetBuffer(const std::string& blockName, vk::Buffer* buffer) {
  const auto& blocks = pipeline->uniformBuffers;
  const auto found =
      std::find_if(blocks.begin(), blocks.end(), [&](const Pipeline::UniformBuffer& b) { return b.name == blockName; });
  if (found == blocks.end()) {
    PrintError(msg::bufferNotFoundPrefix + blockName + msg::bufferNotFoundSuffix);
    return;
  }
  const auto i = static_cast<size_t>(found - blocks.begin());
  // Any missing buffer is replaced by the engine's null buffer, so the descriptor always points at
  // something valid; GetBuffer later turns it back into nullptr.
  vk::Buffer* attached = (buffer == nullptr || buffer->IsNull()) ? &GpuAllocator::NullBuffer() : buffer;
  buffers[i] = attached;

  const DescriptorSlot& slot = SlotOfSet(found->set);
  if (slot.set == VK_NULL_HANDLE) return;
  // Only the range is filled here, from the attached buffer's size; request.SetBuffer supplies the
  // handle when the queue flushes.
  const VkDescriptorBufferInfo info{VK_NULL_HANDLE, 0, attached->GetSize()}; // buffer resolved at the flush
  DeferredDescriptorWrite request;
  request.write.dstSet = slot.set;
  request.write.dstBinding = found->binding;
  request.write.dstArrayElement = 0;
  request.write.descriptorCount = 1;
  request.write.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
  request.write.pBufferInfo = &info; // copied by the queue
  request.SetBuffer(*attached);
  request.Queue();
}

vk::Buffer* Material::GetBuffer(const std::string& blockName) const {
  const auto& blocks = pipeline->uniformBuffers;
  for (size_t i = 0; i < blocks.size(); ++i)
    if (blocks[i].name == blockName) return buffers[i] == &GpuAllocator::NullBuffer() ? nullptr : buffers[i];
  PrintError(msg::noBufferPrefix + blockName + msg::noBufferSuffix);
  return nullptr;
}

} // namespace zel

void Material_Init() {
  using namespace zel;
  // The error material is built first; each Material falls back to the missing-shader pipeline if
  // its named pipeline is absent.
  materialDefaults.errorMaterial = sptr<Material*>(new Material(GetPipeline(msg::errorPipeline)));
  materialDefaults.defaultMaterial = sptr<Material*>(new Material(GetPipeline(msg::defaultPipeline)));
}

void Material_Shutdown() {
  using namespace zel;
  // Both defaults are deleted explicitly, so CreateDefault must not be called after shutdown.
  materialDefaults.errorMaterial.Delete();
  materialDefaults.defaultMaterial.Delete();
}

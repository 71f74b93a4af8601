// zel::BlitChain and zel::BlitPass: a camera's ordered post-processing passes.
// Each pass is a material whose shader reads the camera's blit block (ZEL_BLIT)
// and the camera's rendered image (ZEL_BLIT_SAMPLER, binding 1 of the same
// set); it keeps one descriptor set for each of the two shared images.
//
// Known limits: main thread only. The renderer applies pass 0 only; a pass
// whose material was unsuitable (no descriptor sets) is drawn straight, with
// no blit (the camera renders to its window as without a chain).
#pragma once

#include "Engine/core/Sptr.h"

#include <vulkan/vulkan.h>

#include <vector>

namespace zel {

class Camera;
class Material;

class BlitPass {
public:
  BlitPass(sptr<Material*> passMaterial, Camera* owner);
  BlitPass(BlitPass&& other) noexcept;
  BlitPass& operator=(BlitPass&& other) noexcept;
  BlitPass(const BlitPass&) = delete;
  BlitPass& operator=(const BlitPass&) = delete;
  ~BlitPass();

  // True when the material's pipeline has ZEL_BLIT and ZEL_BLIT_SAMPLER; logs why not.
  bool IsSuitable() const;
  void AllocateSets();
  void WriteCameraBlock();
  void UpdateDescriptorSets();
  void SetMaterial(sptr<Material*> newMaterial);
  bool HasSets() const { return setA != VK_NULL_HANDLE && setB != VK_NULL_HANDLE; }

  sptr<Material*> material;
  VkDescriptorSet setA = VK_NULL_HANDLE;
  VkDescriptorSet setB = VK_NULL_HANDLE;
  Camera* camera = nullptr;
  bool enabled = true;
};

class BlitChain {
public:
  explicit BlitChain(Camera* owner = nullptr) : camera(owner) {}

  // An empty handle adds a pass on "defaultBlit". The pass is appended even
  // when its material is unsuitable.
  void Add(sptr<Material*> material);
  BlitPass& Get(int index) { return passes.at(static_cast<size_t>(index)); }
  int Count() const { return static_cast<int>(passes.size()); }
  int CountEnabled() const;
  void Remove(int index);
  void Clear() { passes.clear(); }

  Camera* camera = nullptr;
  std::vector<BlitPass> passes;
};

} // namespace zel

// zel::Material: a pipeline bound to the resources its shaders read, addressed
// by the names the shaders use. It holds one descriptor set per set of the
// pipeline (its own, or the pipeline's shared one), the textures bound to the
// pipeline's samplers, the uniform buffers attached to its uniform blocks and
// the push-constant block (PushConstants.cpp). Also zel::MaterialDefaults (the
// error and the default sprite material) with Material_Init/Material_Shutdown.
//
// Ownership: the material owns the sets it allocates (every set not in the
// pipeline's shared list, and always the ZEL_CAMERA set) and frees them
// through the deferred queue; it keeps pointers to attached buffers, not
// references (the caller keeps them alive while attached).
//
// A binding without a texture shows the engine's default texture; while there
// is none (before Texture_Init, or in programs without a device) bindings are
// kept by name but no image descriptor is written. A render texture bound to a
// sampler lists the material as a user (so every finished render re-points the
// descriptor) until the binding is replaced or the material is destroyed.
//
// Known limits: main thread only; descriptor writes take effect at the next
// flush of the descriptor queue. A failed set allocation leaves the slot's set
// null (writes into it are skipped).
#pragma once

#include "Engine/assets/EngineResource.h"
#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/vulkan/Buffer.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zel {

class Texture;
struct Pipeline;

class Material : public Resources::EngineResource {
public:
  static constexpr uint8_t maxDescriptorSets = 32;
  static constexpr uint8_t noCameraSlot = 255;

  struct DescriptorSlot {
    VkDescriptorSet set = VK_NULL_HANDLE;
    uint8_t setNumber = 0;
    bool owned = true;
  };
  struct TextureBinding {
    int32_t binding = 0;
    int32_t setNumber = 0;
    sptr<Texture*> texture; // empty after a null texture was set
    bool srgb = true;       // the view it was bound through
  };

  explicit Material(Pipeline* pipeline);
  Material(std::string name, Pipeline* pipeline);
  // A fresh material on the other's pipeline with the other's name: new sets,
  // default textures, null buffers, zero push constants.
  Material(const Material& other);
  Material& operator=(const Material&) = delete;
  ~Material();

  // A new copy of the default material (".engine/color_sprite").
  static sptr<Material*> CreateDefault();

  void SetTexture(const std::string& samplerName, sptr<Texture*> texture, bool srgb);
  void SetTexture(const std::string& samplerName, sptr<Texture*> texture) {
    SetTexture(samplerName, std::move(texture), true);
  }
  void SetTexture(int binding, sptr<Texture*> texture, bool srgb);
  sptr<Texture*> GetTexture(const std::string& samplerName) const;
  sptr<Texture*> GetTexture(int binding) const;
  // Set number and binding of the sampler of that name, or -1 and -1.
  void FindTextureBinding(const std::string& samplerName, int& set, int& binding) const;

  // Null, an empty handle or a null buffer attach the engine's null buffer.
  void SetBuffer(const std::string& blockName, vk::Buffer* buffer);
  // Null while the engine's null buffer is attached.
  vk::Buffer* GetBuffer(const std::string& blockName) const;

  // Push constants by member name. Colours are sRGB and stored linear; the
  // raw four-float form is SetPushConstantVec4. Unknown names and writes past
  // the block are reported and change nothing.
  void SetPushConstant(const std::string& member, const int& value);
  void SetPushConstant(const std::string& member, const float& value);
  void SetPushConstant(const std::string& member, const Vector2& value);
  void SetPushConstant(const std::string& member, const Vector3& value);
  void SetPushConstantColor(const std::string& member, const Vector4& srgbColor);
  void SetPushConstantVec4(const std::string& member, const Vector4& value);
  int GetPushConstantInt(const std::string& member) const;
  float GetPushConstantFloat(const std::string& member) const;
  Vector4 GetPushConstantColor(const std::string& member) const;
  Vector2 GetPushConstantVec2(const std::string& member) const;
  Vector3 GetPushConstantVec3(const std::string& member) const;
  Vector4 GetPushConstantVec4(const std::string& member) const;

  Pipeline* GetPipeline() const { return pipeline; }
  const std::string& GetName() const { return name; }
  uint8_t GetSlotCount() const { return slotCount; }
  const DescriptorSlot& GetSlot(uint8_t index) const { return slots[index]; }
  uint8_t GetCameraSlotIndex() const { return cameraSlotIndex; }
  const uint8_t* GetPushConstantData() const { return pushConstants.get(); }
  const std::vector<TextureBinding>& GetTextureBindings() const { return textures; }

  // Bit 0: the draw code wrote the camera buffer into the camera set.
  uint8_t cameraSetWritten = 0;

private:
  void Construct(const std::string& givenName, Pipeline* givenPipeline);
  void BindTexture(int binding, const sptr<Texture*>& texture, int setNumber, bool srgb);
  void WriteTextureDescriptor(int binding, VkImageView view, VkSampler sampler, int setNumber);
  const DescriptorSlot& SlotOfSet(int setNumber) const;
  void SetTextureAt(size_t samplerIndex, sptr<Texture*> texture, bool srgb);
  // The member's offset when the w bytes fit the block, else reports and -1.
  int WritableOffset(const std::string& member, size_t width) const;
  int ReadableOffset(const std::string& member, size_t width) const;
  void WritePush(const std::string& member, const void* value, size_t width);
  void ReadPush(const std::string& member, void* value, size_t width) const;

  std::unique_ptr<DescriptorSlot[]> slots;
  uint8_t slotCount = 0;
  uint8_t cameraSlotIndex = noCameraSlot;
  std::vector<vk::Buffer*> buffers;
  std::unique_ptr<uint8_t[]> pushConstants;
  std::vector<TextureBinding> textures;
  std::string name;
  Pipeline* pipeline = nullptr;
};

struct MaterialDefaults {
  sptr<Material*> defaultMaterial;
  sptr<Material*> errorMaterial;
};
extern MaterialDefaults materialDefaults;

} // namespace zel

void Material_Init();
void Material_Shutdown();

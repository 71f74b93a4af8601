// zel::IRenderable, the interface through which the renderer sees anything
// that draws a mesh with a material, and zel::BaseRenderer, which joins it to
// the component model: render kind, transform, the scene's renderable list
// (kinds 0 and 1), the lighting slot and set, the stencil and clip state, and the mesh
// and material handles (an empty material handle stands for the shared error
// material).
//
// Known limits: main thread only. SetMaterial while lighting is on takes a
// lighting slot for a renderable set up while it was off.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/scene/Object.h"

#include <vulkan/vulkan.h>

#include <cstdint>

namespace zel {

class IRenderable;
class Material;
class Mesh;
class Scene;
class Transform;

// The stencil state of one renderable; the values are Vulkan's (compare op 2
// is VK_COMPARE_OP_EQUAL, stencil op 0 keep and 2 replace).
struct RenderState {
  // Writer preset: the test always passes where compareMask is 0, and
  // reference 255 is written through writeMask. With setOrder the owner's
  // sortOrder becomes order, so that writers can be drawn before readers.
  void StencilWrite(int compareMask, int writeMask, bool setOrder, float order);
  // Reader preset: drawn only where the stencil value equals reference; writes nothing.
  void StencilTest(int reference);

  IRenderable* owner = nullptr;
  int32_t stencilCompareOp = 2; // equal
  int32_t stencilPassOp = 0;    // keep
  int32_t stencilFailOp = 0;
  int32_t stencilDepthFailOp = 0;
  uint8_t stencilWriteMask = 255;
  uint8_t stencilReference = 0;
  uint8_t stencilCompareMask = 255;
  bool stencilTestEnabled = false;
  // With clip on, the draw touches only the target's pixels inside clipRect
  // (offset from the target's top-left corner; the part outside the target
  // is dropped). Drawing fewer pixels is the point: a costly shader drawn
  // over a part of the target pays for that part only.
  bool clip = false;
  VkRect2D clipRect{};
};

class IRenderable {
public:
  enum Kind : uint8_t { Mesh3D = 0, Instanced = 1, Sprite2D = 2 };

  IRenderable() { renderState.owner = this; }
  IRenderable(const IRenderable&) = delete;
  IRenderable& operator=(const IRenderable&) = delete;

  // Stores the transform and kind; kinds 0 and 1 enter the scene's renderable
  // list (the scene must be set); with lighting on a lighting slot is taken.
  void Setup(Transform* renderTransform, uint8_t kind);

  // An empty handle selects the error material; the transform binds the
  // material's pipeline and, with lighting on, the lighting set is made anew.
  virtual void SetMaterial(sptr<Material*> newMaterial);
  virtual void SetMesh(sptr<Mesh*> newMesh) { mesh = std::move(newMesh); }
  // Empty while the error material is in use.
  sptr<Material*> GetMaterial() const;
  sptr<Mesh*> GetMesh() const { return mesh; }

  sptr<Mesh*> mesh;
  sptr<Material*> material;
  Transform* transform = nullptr;
  uint8_t renderKind = Mesh3D;
  Scene* scene = nullptr;
  int32_t sceneIndex = -1;
  bool enabled = true;
  int32_t lightingSlot = -1;
  VkDescriptorSet lightingSet = VK_NULL_HANDLE;
  uint64_t reserved = 0;
  RenderState renderState;
  float sortOrder = 0;

protected:
  // Not virtual: each derived class runs it as part of its own destruction.
  ~IRenderable();
};

class BaseRenderer : public Component, public IRenderable {
public:
  BaseRenderer() = default;
  ~BaseRenderer() override = default;

  // Scene := the bound scene; the handles are assigned directly (an empty
  // material becomes the error material), without binding anything.
  void Init(sptr<Mesh*> newMesh, sptr<Material*> newMaterial);

  bool rendererFlag = false;
};

} // namespace zel

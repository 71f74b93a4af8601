// zel::ui::Button: a component that turns a 2D object into a nine-slice
// button on the pipeline "Zelmora/UI_Button". It adds its own 2D renderer
// (a quad and a material), keeps the border slices of the quad in the
// uniform block "ButtonUBO" so that the border keeps its thickness when the
// object is stretched (the owner transform's aspect value), fades the push
// constant "hover" in and out in a tenth of a second while the mouse is over
// it, pushes its face down ("posOffset") while the left button is held over
// it, and cuts its corners as quarter circles in its hit test.
//
// Registered buttons are updated once per frame, in registration order, by
// one function in the component-update list.
//
// Known limits: main thread only. The hit test ignores rotation and works in
// the window's [-1, 1] space from the owner's world position and scale.
#pragma once

#include "Engine/scene/Object.h"
#include "Engine/vulkan/Buffer.h"

#include <cstddef>
#include <vector>

namespace zel::ui {

// One float in a 16-byte std140 array slot.
struct alignas(16) Std140Float {
  float value = 0;
  float padding[3] = {};
};

// The data of the uniform block "ButtonUBO" (std140) and its GPU buffer.
struct ButtonSlices {
  struct Block {
    Std140Float xSlices[4]; // 0, s, 1 - s and a spare slot, in the quad's 0..1 coordinates
    float aspect = 0;       // the aspect value the borders were computed for
    float reserved[3] = {};
    Std140Float ySlices[4]; // 0, s x aspect, 1 - s x aspect and a spare slot
  };
  Block block;
  vk::Buffer buffer;
};
static_assert(sizeof(ButtonSlices::Block) == 144);
static_assert(offsetof(ButtonSlices::Block, aspect) == 64);
static_assert(offsetof(ButtonSlices::Block, ySlices) == 80);

class Button : public Component {
public:
  // Creates the block's uniform buffer and uploads the zeroed block.
  Button();
  ~Button() override;

  // On a 2D object: registers, adds the renderer, material, quad and block.
  // On anything else: logs "Adding ui::Button component to a 3d object is not allowed." and does nothing.
  void OnAttach(Transform* ownerTransform) override;
  void OnDetach() override;
  void Update() override;
  void Register() override;
  void Unregister() override;

  // point in the window's [-1, 1] space. On or outside the rectangle's edge
  // is outside; unless rectangleOnly, the corners are quarter circles.
  bool HitTest(const Vector2& point, bool rectangleOnly) const;
  // Recomputes the slices for the aspect value a and uploads the block.
  void UpdateSlices(float a);

  static void UpdateAll();
  static std::vector<Button*>& Instances();

  sptr<Renderer2D*> renderer;
  bool dirty = false;
  bool hovered = false;
  float edgeSize = 0.5f;
  ButtonSlices slices;

private:
  void Upload();

  bool refused = false; // attached to an object that is not 2D

};

} // namespace zel::ui

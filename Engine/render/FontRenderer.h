// zel::FontRenderer: the component that shows a text on an object. Attached to
// a 3D object it adds a zel::Renderer3D, to a 2D object a zel::Renderer2D, and
// gives that renderer a material on the "font" pipeline with the font's atlas
// bound as "mainTex" (sRGB view). UpdateMesh rebuilds the renderer's mesh from
// the text through the text layout; nothing rebuilds it by itself.
//
// Known limits: main thread only. UpdateMesh needs an attached component and a
// font (the default font once the debug tools' start-up has loaded it). The
// renderer belongs to the owner: removing it by hand leaves this component
// pointing at it. wrapWidth is kept for callers; the layout does not wrap.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/scene/Object.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zel {

class BaseRenderer;
class Font;

class FontRenderer : public Component {
public:
  FontRenderer() = default;
  ~FontRenderer() override = default;

  void OnAttach(Transform* ownerTransform) override;
  void OnDetach() override;
  void Update() override {}
  void Register() override;
  void Unregister() override;

  // Stores the font; when attached, gives the renderer a new empty mesh and
  // binds the font's atlas. Call UpdateMesh afterwards.
  void SetFont(sptr<Font*> newFont);
  void SetAlignment(uint8_t newHorizontal, uint8_t newVertical) {
    horizontal = newHorizontal;
    vertical = newVertical;
  }
  // Lays the text out into the renderer's mesh (made when it has none) and
  // applies it with new bounds.
  void UpdateMesh();

  // Registered components, in registration order.
  static std::vector<FontRenderer*>& Instances();

  std::string text;
  float size = 1.0f; // height of the font's tallest glyph, in the owner's units
  float wrapWidth = std::numeric_limits<float>::max();
  bool colourTags = true;
  sptr<Font*> font;
  uint8_t horizontal = 0;           // 0 left, 1 centre, 2 right
  uint8_t vertical = 2;             // 0 bottom, 1 centre, 2 top
  BaseRenderer* renderer = nullptr; // null while detached

private:
  void BindAtlas();
};

} // namespace zel

// The settings a layout element's keys give before the element is built:
// scale modes, world or local position and scale, origin, anchor, image and
// text settings. Collected apart from building so that the key rules can be
// checked without a canvas.
#pragma once

#include "Engine/core/Vector.h"
#include "Engine/scene/Transform2D.h"
#include "Engine/ui/UI.h"

#include <string>

namespace zel::ui::detail {

enum class ElementKind : uint8_t { Panel, Text };

struct ElementSettings {
  std::string scaleModeX = "fixed";
  std::string scaleModeY = "fixed";
  // "pos" and "lpos" exclude each other, as do "scale" and "lscale": the later key wins.
  // Each keeps its values while unset, so a later key of its own finds its earlier z.
  Vector3 position{0, 0, 0};
  bool hasPosition = true;
  Vector3 localPosition{0, 0, 0};
  bool hasLocalPosition = false;
  Vector3 origin{0, 0, 0};
  Vector2 scale{1, 1};
  bool hasScale = true;
  Vector2 localScale{1, 1};
  bool hasLocalScale = false;
  std::string anchor; // one of the nine normalised anchor names, or empty for none
  std::string image;
  bool pointFilter = false;
  uint8_t horizontal = 0; // 0 left, 1 centre, 2 right
  uint8_t vertical = 2;   // 0 bottom, 1 centre, 2 top
  std::string text = "Text";
};

// Reads the element's keys in order. False when the element must not be
// built: a key with too few values (logged) or, for a text, an unknown
// alignment (not logged).
bool CollectSettings(const UI::ElementDesc& element, ElementKind kind, ElementSettings& settings);

// The anchor function of a normalised anchor name; empty for any other name.
Transform2D::AnchorFunction AnchorFunctionOf(const std::string& name);
// The scale-mode function of a pair of scale-mode words; empty for any other pair.
Transform2D::ScaleFunction ScaleFunctionOf(const std::string& x, const std::string& y);

} // namespace zel::ui::detail

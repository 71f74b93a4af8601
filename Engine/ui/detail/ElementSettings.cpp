// Key rules of the layout builder (see ElementSettings.h). Keys are compared
// lower-cased; values as written, except anchors, image filters and
// alignments, which are normalised first.
#include "Engine/ui/detail/ElementSettings.h"

#include "Engine/core/Log.h"
#include "Engine/core/Strings.h"
#include "Engine/ui/Messages.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zel::ui::detail {

namespace {
namespace msg = messages::ui;

using Values = std::vector<std::string>;

std::string Without(std::string text, const char* characters) {
  std::erase_if(text, [characters](char c) { return std::string_view(characters).find(c) != std::string_view::npos; });
  return ToLower(text);
}

// Anchors and image filters drop '_', '-' and '.'; alignments drop blanks.
std::string NormaliseName(const std::string& value) { return Without(value, "_-."); }
std::string NormaliseAlignment(const std::string& value) { return Without(value, " \t"); }

const std::array<std::pair<const char*, Transform2D::AnchorFunction>, 9>& Anchors() {
  static const std::array<std::pair<const char*, Transform2D::AnchorFunction>, 9> anchors{{
      {"topleft", AnchorTopLeft},
      {"topmiddle", AnchorTopMiddle},
      {"topright", AnchorTopRight},
      {"middleleft", AnchorMiddleLeft},
      {"middle", AnchorMiddle},
      {"middleright", AnchorMiddleRight},
      {"bottomleft", AnchorBottomLeft},
      {"bottommiddle", AnchorBottomMiddle},
      {"bottomright", AnchorBottomRight},
  }};
  return anchors;
}

Vector3 ReadVector3(const Values& values, Vector3 keep) {
  keep.x = UI::ParseFloat(values[0]);
  keep.y = UI::ParseFloat(values[1]);
  if (values.size() > 2) keep.z = UI::ParseFloat(values[2]);
  return keep;
}

Vector2 ReadVector2(const Values& values) {
  Vector2 result(UI::ParseFloat(values[0]), UI::ParseFloat(values[1]));
  if (values.size() > 2) UI::ParseFloat(values[2]); // read for its report only
  return result;
}

// 0, 1 or 2 for the alignment words of one axis; -1 for any other value.
int Alignment(const std::string& value, const char* low, const char* lowShort, const char* high,
              const char* highShort) {
  const std::string word = NormaliseAlignment(value);
  if (word == "center" || word == "middle" || word == "c") return 1;
  if (word == low || word == lowShort) return 0;
  if (word == high || word == highShort) return 2;
  return -1;
}
} // namespace

bool CollectSettings(const UI::ElementDesc& element, ElementKind kind, ElementSettings& settings) {
  for (const UI::KeyValues& entry : element.keys) {
    const std::string key = ToLower(entry.key);
    const Values& values = entry.values;
    const int given = static_cast<int>(values.size());
    auto needs = [&](int count) { return UI::CheckParamCount(given, count, key); };

    if (key == "scalemode") {
      if (!needs(2)) return false;
      settings.scaleModeX = values[0];
      settings.scaleModeY = values[1];
    } else if (key == "pos" || key == "lpos") {
      if (!needs(2)) return false;
      const bool world = key == "pos";
      Vector3& target = world ? settings.position : settings.localPosition;
      target = ReadVector3(values, target);
      settings.hasPosition = world;
      settings.hasLocalPosition = !world;
    } else if (key == "origin") {
      if (!needs(2)) return false;
      settings.origin = ReadVector3(values, settings.origin);
    } else if (key == "scale" || key == "lscale") {
      if (!needs(2)) return false;
      const bool world = key == "scale";
      (world ? settings.scale : settings.localScale) = ReadVector2(values);
      settings.hasScale = world;
      settings.hasLocalScale = !world;
    } else if (key == "anchor") {
      if (!needs(1)) return false;
      const std::string name = NormaliseName(values[0]);
      const auto& anchors = Anchors();
      if (std::any_of(anchors.begin(), anchors.end(), [&](const auto& a) { return name == a.first; })) {
        settings.anchor = name;
      } else {
        PrintError(msg::invalidAnchor + values[0] + msg::quoteEnd);
        settings.anchor = "middle";
      }
    } else if (kind == ElementKind::Panel && key == "image") {
      if (!needs(1)) return false;
      settings.image = values[0];
    } else if (kind == ElementKind::Panel && key == "imagefilter") {
      if (!needs(1)) return false;
      const std::string filter = NormaliseName(values[0]);
      if (filter == "point" || filter == "nearest") {
        settings.pointFilter = true;
      } else if (filter != "linear") {
        PrintError(msg::invalidImageFilter + values[0] + msg::quoteEnd);
        settings.pointFilter = false;
      }
    } else if (kind == ElementKind::Text && key == "halign") {
      if (!needs(1)) return false;
      const int value = Alignment(values[0], "left", "l", "right", "r");
      if (value < 0) return false;
      settings.horizontal = static_cast<uint8_t>(value);
    } else if (kind == ElementKind::Text && key == "valign") {
      if (!needs(1)) return false;
      const int value = Alignment(values[0], "bottom", "b", "top", "t");
      if (value < 0) return false;
      settings.vertical = static_cast<uint8_t>(value);
    } else if (kind == ElementKind::Text && key == "text") {
      if (!needs(1)) return false;
      settings.text = values[0];
    }
  }
  return true;
}

Transform2D::AnchorFunction AnchorFunctionOf(const std::string& name) {
  for (const auto& [anchorName, function] : Anchors())
    if (name == anchorName) return function;
  return {};
}

Transform2D::ScaleFunction ScaleFunctionOf(const std::string& x, const std::string& y) {
  if (x == "fixed" && y == "fixed") return ScaleModeFixed;
  if (x == "fixed" && y == "stretch") return ScaleModeStretchY;
  if (x == "stretch" && y == "stretch") return ScaleModeStretchXY;
  if (x == "stretch" && y == "fixed") return ScaleModeStretchX;
  return {};
}

} // namespace zel::ui::detail

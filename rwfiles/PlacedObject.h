// Entries of the PlacedObjects, AmbientSounds and Triggers sections of a room
// settings file, as one generic record, and three typed views for object
// kinds whose attribute text starts with '~'-separated numbers.
//
// A section line holds its entries separated by ", " (attribute texts may hold
// bare commas, so only ", " separates entries). Positions are written back in
// the shortest text that reads back to the same float.
#pragma once

#include "Engine/core/Vector.h"

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace nuv {

struct PlacedObject {
  std::string name;
  float x = 0; // triggers without a pan position: the lowest float
  float y = 0;
  std::string secondName; // ambient sounds only
  std::string attributes;
};

inline constexpr float kNoPanPosition = std::numeric_limits<float>::lowest();

extern const std::vector<std::string> FreeformRectNames;
extern const std::vector<std::string> GridSnapBoundingBoxNames;
extern const std::vector<std::string> HandleObjectNames;

bool IsInNameList(const std::vector<std::string>& list, const std::string& name);

struct FreeformRect {
  bool valid = false;
  std::string name;
  zel::Vector2 position;
  zel::Vector2 handles[3];
  std::string rest; // attribute text after the six handle numbers

  FreeformRect() = default;
  explicit FreeformRect(const PlacedObject& object);
  PlacedObject ToPlacedObject() const;
  void Mirror(int width);
};

struct GridSnapBoundingBox {
  bool valid = false;
  std::string name;
  zel::Vector2 position;
  zel::Vector2 size;
  std::string rest;

  GridSnapBoundingBox() = default;
  explicit GridSnapBoundingBox(const PlacedObject& object);
  PlacedObject ToPlacedObject() const;
  void Mirror(int width);
};

struct HandleObject {
  bool valid = false;
  std::string name;
  zel::Vector2 position;
  zel::Vector2 handle; // offset from the position
  std::string rest;

  HandleObject() = default;
  explicit HandleObject(const PlacedObject& object);
  PlacedObject ToPlacedObject() const;
  void Mirror(int width);
};

// Section lines. The readers take the whole line (prefix included) and append
// to `into`; the writers give the line with its final "\n".
enum class SectionKind : int { PlacedObjects = 0, AmbientSounds = 1, Triggers = 2 };
inline constexpr std::string_view kSectionPrefixes[3] = {"PlacedObjects:", "AmbientSounds:", "Triggers:"};

void ReadSection(SectionKind kind, std::string_view line, std::vector<PlacedObject>& into);
std::string WriteSection(SectionKind kind, const std::vector<PlacedObject>& objects);

} // namespace nuv

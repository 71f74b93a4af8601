#include "viewer/SliderMath.h"

#include "Engine/core/Strings.h"

#include <algorithm>
#include <cmath>

namespace rain::slider {

float Travel(float width) { return 0.5f - (knobWidth / width) / 2.0f; }

float Fraction(float value, float min, float max) {
  if (max == min) return 0.0f;
  return (value - min) / (max - min);
}

float KnobX(float value, float min, float max, float travel) {
  if (!(travel > 0.0f)) return 0.0f;
  return Fraction(value, min, max) * 2.0f * travel - travel;
}

float ValueAt(float x, float min, float max, float travel) {
  if (!(travel > 0.0f)) return min;
  const float clamped = std::clamp(x, -travel, travel);
  return min + (clamped + travel) / (2.0f * travel) * (max - min);
}

std::string LabelText(float value, float min, float max, uint8_t displayMode) {
  switch (displayMode) {
  case 1:
    return zel::FloatToString(std::floor(value), 2);
  case 2:
    return zel::FloatToString(Fraction(value, min, max), 2);
  case 3:
    return zel::FloatToString(std::floor(Fraction(value, min, max) * 100.0f), 0) + "%";
  default:
    return zel::FloatToString(value, 2);
  }
}

bool Inside(const zel::Vector2& pointer, const zel::Vector2& centre, const zel::Vector2& half) {
  return centre.x - half.x < pointer.x && pointer.x < centre.x + half.x && centre.y - half.y < pointer.y &&
         pointer.y < centre.y + half.y;
}

bool Drags(bool dragging, bool buttonHeld, bool buttonPressed, bool inside, const void* draggedSlider,
           const void* self) {
  if (draggedSlider != nullptr && draggedSlider != self) return false;
  return (dragging && buttonHeld) || (buttonPressed && inside);
}

} // namespace rain::slider

// rain::Slider: the viewer's horizontal value slider on the bound canvas: a
// thin white track, a knob dragged along it with the left mouse button, and
// an optional label to its right showing the value (display modes and
// geometry in viewer/SliderMath.h).
//
// A drag starts with a press of the left button strictly inside the box of
// the track's width and the knob's height, and follows the pointer (clamped
// to the ends) until the button is released, wherever the pointer goes.
// Only one slider drags at a time: the viewer's `draggedSlider` names it
// (and held stepper buttons do not repeat meanwhile).
//
// Known limits: main thread only. Construct while the slider's canvas is
// bound; Destroy before deleting a slider whose canvas lives on.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"

#include <cstdint>

namespace zel {
class FontRenderer;
class Object2D;
} // namespace zel

namespace rain {

class Slider {
public:
  Slider(const zel::Vector3& position, float width, float min, float max, float value, bool withLabel);
  Slider(const Slider&) = delete;
  Slider& operator=(const Slider&) = delete;

  // value = v; the knob moves to its place and the label is refreshed.
  void SetValue(float v);
  float GetValue() const { return value; }
  void SetDisplayMode(uint8_t mode);
  // Sets the label's text when it changed; nothing without a label.
  void UpdateLabel();
  // The frame's drag handling; nothing while the track's canvas is disabled.
  void Update();
  // Destroys the track, knob and label objects and releases every handle.
  void Destroy();

  zel::sptr<zel::Object2D*> knob;
  zel::sptr<zel::Object2D*> label;
  zel::sptr<zel::FontRenderer*> labelRenderer;
  float value = 0;
  float min = 0;
  float max = 1;
  bool dragging = false;
  zel::sptr<zel::Object2D*> track;
  uint8_t displayMode = 0;

private:
  // Half the knob's travel in track units.
  float Travel() const;
};

} // namespace rain

// The geometry and label of the viewer's horizontal value slider.
//
// The track spans -0.5 to 0.5 in its local units and is `width` canvas units
// wide; the knob is 0.03 canvas units wide, k = 0.03 / width track units, and
// travels from -a to a with a = 0.5 - k / 2, so that its edges stay inside
// the track. value = min + (x + a) / (2a) x (max - min) for knob position x.
// A degenerate slider (min equal to max, or a track no wider than the knob)
// keeps its knob at 0 and reads the fraction 0, so its value is min.
//
// Label modes: 0 the value, 1 its floor, 2 the fraction (value - min) /
// (max - min), all with 2 decimals cut (not rounded); 3 the floor of the
// fraction times 100 followed by '%'; any other mode as 0.
//
// Known limits: main thread only.
#pragma once

#include "Engine/core/Vector.h"

#include <cstdint>
#include <string>

namespace rain {

namespace slider {

inline constexpr float knobWidth = 0.03f;
inline constexpr float knobHeight = 0.08f;
inline constexpr float trackHeight = 0.02f;

// Half the knob's travel in track units for a track `width` canvas units wide.
float Travel(float width);
// (value - min) / (max - min); 0 when min equals max.
float Fraction(float value, float min, float max);
// Knob position in track units for `value`; 0 when the travel is not positive.
float KnobX(float value, float min, float max, float travel);
// The value at knob position x (clamped to the travel).
float ValueAt(float x, float min, float max, float travel);
std::string LabelText(float value, float min, float max, uint8_t displayMode);
// The pointer is strictly inside the box of half extents `half` around centre.
bool Inside(const zel::Vector2& pointer, const zel::Vector2& centre, const zel::Vector2& half);

// Whether this slider drags in this frame: it kept dragging with button 0
// held, or button 0 was pressed with the pointer inside; never while another
// slider is the dragged one.
bool Drags(bool dragging, bool buttonHeld, bool buttonPressed, bool inside, const void* draggedSlider,
           const void* self);

} // namespace slider

} // namespace rain

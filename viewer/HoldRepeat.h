// The repeat timer of the viewer's held stepper buttons and the steppers'
// actions on the palette and effect colour values.
//
// A held stepper acts in the frame of the press, then in the first frame whose
// accumulated time reaches initialDelay, then each time repeatInterval has
// accumulated again. Releasing the button over it or leaving it resets the
// timer; while a slider is dragged the timer neither acts nor advances.
//
// Button kinds 0 to 7 are the steppers ("panel1", "panel2",
// "fadePalette_left", "fadePalette_right", "effectA_left", "effectA_right",
// "effectB_left", "effectB_right"); 8 opens a room file; 9 and 10 are the
// filter and neuron toggles.
//
// Known limits: main thread only (the timer reads the engine's frame delta).
#pragma once

#include <cstdint>

namespace rain {

struct HoldRepeat {
  float repeatInterval = 0.1f;
  float initialDelay = 0.5f;
  bool repeating = false;
  float elapsed = 0;

  // One frame of the timer: true when a held stepper acts in this frame.
  // sliderDragged: a slider drag is going on (the timer is left untouched).
  bool Step(bool held, bool sliderDragged);
};

enum class ButtonKind : uint8_t {
  PalettePrevious = 0,
  PaletteNext = 1,
  FadePalettePrevious = 2,
  FadePaletteNext = 3,
  EffectAMinus = 4,
  EffectAPlus = 5,
  EffectBMinus = 6,
  EffectBPlus = 7,
  OpenFile = 8,
  ToggleFilter = 9,
  ToggleNeuron = 10,
};

// Largest effect colour; the effect steppers wrap between 0 and it.
inline constexpr int maxEffectColor = 20;

// The colour values the steppers change: the indices into the viewer's
// palette numbers and the effect colours last applied to the room (a value
// typed into an effect box counts once applied, so stepping continues from it).
struct ColourSelection {
  int paletteIndex = 0;
  int fadePaletteIndex = 0;
  int effectColorA = 0;
  int effectColorB = 0;
};

// value - 1 or value + 1 (direction -1 or +1) over `count` values: below 0 it
// becomes count - 1; at count or above it becomes 0.
int WrapStep(int value, int direction, int count);

// Applies the action of stepper `kind` to `selection`; paletteCount is the
// number of palette numbers. False when nothing changed: kind is no stepper,
// or it is a palette stepper and there are no palette numbers.
bool ApplyStepper(uint8_t kind, ColourSelection& selection, int paletteCount);

} // namespace rain

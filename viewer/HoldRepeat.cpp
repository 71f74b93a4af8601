#include "viewer/HoldRepeat.h"

#include "Engine/core/Time.h"

namespace rain {

bool HoldRepeat::Step(bool held, bool sliderDragged) {
  if (sliderDragged) return false;
  if (!held) {
    elapsed = 0;
    repeating = false;
    return false;
  }
  bool act = false;
  if (elapsed == 0) {
    act = true;
  } else if (repeating) {
    if (elapsed >= repeatInterval) {
      act = true;
      elapsed = 0;
    }
  } else if (elapsed >= initialDelay) {
    act = true;
    elapsed = 0;
    repeating = true;
  }
  elapsed += static_cast<float>(zel::GetDeltaTime());
  return act;
}

int WrapStep(int value, int direction, int count) {
  int next = value + direction;
  if (next < 0) return count - 1;
  if (next >= count) return 0;
  return next;
}

bool ApplyStepper(uint8_t kind, ColourSelection& selection, int paletteCount) {
  if (kind > static_cast<uint8_t>(ButtonKind::EffectBPlus)) return false;
  const int direction = (kind % 2 == 0) ? -1 : 1;
  switch (static_cast<ButtonKind>(kind & ~1u)) {
  case ButtonKind::PalettePrevious:
    if (paletteCount <= 0) return false;
    selection.paletteIndex = WrapStep(selection.paletteIndex, direction, paletteCount);
    return true;
  case ButtonKind::FadePalettePrevious:
    if (paletteCount <= 0) return false;
    selection.fadePaletteIndex = WrapStep(selection.fadePaletteIndex, direction, paletteCount);
    return true;
  case ButtonKind::EffectAMinus:
    selection.effectColorA = WrapStep(selection.effectColorA, direction, maxEffectColor + 1);
    return true;
  default:
    selection.effectColorB = WrapStep(selection.effectColorB, direction, maxEffectColor + 1);
    return true;
  }
}

} // namespace rain

// rain::Button: the scripted component behind the viewer's clickable panel
// images. The viewer adds a zel::UIEventListener to the layout element, then
// this component, sets `kind` (and `aura` for the toggles) and calls
// InitButton, which fills the listener's handlers for the kind (ButtonKind,
// viewer/HoldRepeat.h):
//  - steppers (0 to 7) act while the left button is held over them, at the
//    press, after half a second, then every tenth of a second; a release over
//    the button or leaving it stops the repeat. They do nothing without a room;
//  - 8 opens the room file dialog on a press;
//  - 9 and 10 invert the viewer's filter or neuron flag on a press; their
//    aura image is drawn while the flag is on.
//
// Known limits: main thread only. The handlers reach the viewer through the
// application handle and do nothing while it is empty.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/scene/BehaviorScript.h"
#include "viewer/HoldRepeat.h"

#include <cstdint>

namespace zel {
class Object2D;
} // namespace zel

namespace rain {

class Button : public zel::BehaviorScript {
public:
  Button() = default;
  ~Button() override;

  // Fills the handlers of the owner's first zel::UIEventListener for `kind`
  // (a kind above 10 fills none). Without a listener: the fatal error "Value was nullptr".
  void InitButton();
  void OnStart() override {}
  void OnEnd() override {}
  // Shows the aura while `active`.
  void OnUpdate() override;

  uint8_t kind = 0;
  bool initialised = false;
  bool active = false;
  zel::sptr<zel::Object2D*> aura;
  HoldRepeat holdRepeat;

private:
  // The stepper's action when the repeat timer gives one in this frame.
  void StepHeld();
  void StopRepeating();
  void Toggle();
};

} // namespace rain

#include "viewer/Button.h"

#include "Engine/render/Renderer2D.h"
#include "Engine/ui/UIEventListener.h"
#include "rwfiles/Mods.h"
#include "rwfiles/Room.h"
#include "viewer/Rain.h"

namespace rain {

Button::~Button() { aura = zel::sptr<zel::Object2D*>(); }

void Button::InitButton() {
  zel::sptr<zel::UIEventListener*> listener = owner->GetComponent<zel::UIEventListener>(0);
  zel::UIEventListener& events = *listener;
  if (kind <= static_cast<uint8_t>(ButtonKind::EffectBPlus)) {
    events.onMouseHeldInside = [this] { StepHeld(); };
    events.onMouseUpInside = [this] { StopRepeating(); };
    events.onHoverExit = [this] { StopRepeating(); };
  } else if (kind == static_cast<uint8_t>(ButtonKind::OpenFile)) {
    events.onMouseDownInside = [] {
      if (application.Get()) application->OpenRoomDialog();
    };
  } else if (kind <= static_cast<uint8_t>(ButtonKind::ToggleNeuron)) {
    events.onMouseDownInside = [this] { Toggle(); };
  }
  initialised = true;
}

void Button::OnUpdate() {
  if (!initialised || !aura.Get()) return;
  if (zel::Renderer2D* renderer = aura->GetRenderer(0)) static_cast<zel::IRenderable*>(renderer)->enabled = active;
}

void Button::StepHeld() {
  Rain* viewer = application.Get();
  if (!viewer) return;
  if (!holdRepeat.Step(true, viewer->draggedSlider != nullptr) || !viewer->room.Get()) return;
  viewer->StepColours(kind);
}

void Button::StopRepeating() {
  Rain* viewer = application.Get();
  holdRepeat.Step(false, viewer && viewer->draggedSlider != nullptr);
}

void Button::Toggle() {
  Rain* viewer = application.Get();
  if (!viewer) return;
  bool& flag = kind == static_cast<uint8_t>(ButtonKind::ToggleFilter) ? viewer->filterToggle : viewer->neuronToggle;
  flag = !flag;
  active = flag;
}

} // namespace rain

// zel::UIEventListener: hit testing, event dispatch and the listener list.
#include "Engine/ui/UIEventListener.h"

#include "Engine/core/Log.h"
#include "Engine/core/Registries.h"
#include "Engine/render/Renderer2D.h"
#include "Engine/scene/Canvas.h"
#include "Engine/ui/Messages.h"
#include "Engine/ui/detail/InstanceList.h"
#include "Engine/vulkan/WindowInput.h"

namespace zel {

namespace {
const ComponentUpdateRegistration registration(ComponentUpdateSlot::UIEventListener, &UIEventListener::UpdateAll);
} // namespace

namespace {
ui::detail::InstanceList<UIEventListener>& Registered() {
  static ui::detail::InstanceList<UIEventListener> list;
  return list;
}
} // namespace

std::vector<UIEventListener*>& UIEventListener::Instances() { return Registered().instances; }

UIEventListener::~UIEventListener() {
  *alive = false;
  Unregister();
}

void UIEventListener::OnAttach(Transform*) {
  if (owner->Is3D()) FatalError(messages::ui::listenerOn3D);
}

void UIEventListener::Register() { Registered().Add(this); }
void UIEventListener::Unregister() { Registered().Remove(this); }
void UIEventListener::UpdateAll() { Registered().UpdateAll(); }

void UIEventListener::Update() {
  bool hit = false, pressed = false, released = false, held = false;
  Object2D* object = owner ? owner->As2D() : nullptr;
  const bool canvasEnabled = object && object->transform2D.canvas && object->transform2D.canvas->IsEnabled();
  if (enabled && canvasEnabled) {
    const Vector2 mouse = Input::GetMousePosition(0);
    for (size_t i = 0; i < object->GetRendererCount() && !hit; ++i) {
      const Renderer2D* renderer = object->GetRenderer(static_cast<int>(i));
      hit = renderer != nullptr && renderer->HitTest(mouse);
    }
    pressed = Input::MouseButtonPressed(0, 0);
    released = Input::MouseButtonReleased(0, 0);
    held = Input::MouseButtonHeld(0, 0);
  }
  Dispatch(hit, pressed, released, held);
}

void UIEventListener::Dispatch(bool hit, bool pressed, bool released, bool held) {
  const std::shared_ptr<bool> living = alive;
  const bool wasHovered = hovered;
  const bool wasPressHeld = pressHeld;
  // Calls the handler when set; false once a handler has destroyed this listener.
  auto fire = [&living](const std::function<void()>& handler, bool when) {
    if (when && handler && *living) {
      const std::function<void()> call = handler; // the handler may reassign or destroy its own slot
      call();
    }
    return *living;
  };

  if (hit) {
    if (!fire(onHoverEnter, !wasHovered) || !fire(onMouseDownInside, pressed) || !fire(onMouseUpInside, released) ||
        !fire(onMouseHeldInside, held) || !fire(onClick, released && wasPressHeld))
      return;
  } else {
    if (!fire(onHoverExit, wasHovered) || !fire(onMouseDownOutside, pressed) || !fire(onMouseUpOutside, released) ||
        !fire(onMouseHeldOutside, held))
      return;
  }
  if (!fire(onMouseDown, pressed) || !fire(onMouseUp, released) || !fire(onMouseHeld, held)) return;

  pressedThisFrame = pressed;
  hovered = hit;
  pressHeld = wasPressHeld ? held : pressed;
}

} // namespace zel

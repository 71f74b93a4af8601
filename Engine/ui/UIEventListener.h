// zel::UIEventListener: the component that turns the mouse into events for a
// 2D object. Every frame it tests window 0's mouse against the object's 2D
// renderers and calls the handlers the application stored: hover enter and
// exit, and press, release and hold of the left button, inside and outside
// the object and anywhere, and click (a release over the object that ends a
// hold begun by a press anywhere).
//
// Registered listeners are updated once per frame, in registration order, by
// one function in the component-update list. A handler may remove or destroy
// any listener, its own included: the pass skips listeners that left the
// list, and a listener whose handler destroyed it calls nothing more.
//
// Known limits: main thread only; left mouse button and window 0 only.
#pragma once

#include "Engine/scene/Object.h"

#include <functional>
#include <memory>
#include <vector>

namespace zel {

class UIEventListener : public Component {
public:
  UIEventListener() = default;
  ~UIEventListener() override;

  // Attaching to a 3D object is the fatal error "cannot add UIEventListener to Object3D.".
  void OnAttach(Transform* ownerTransform) override;
  void OnDetach() override {}
  // Reads the mouse (when the listener and its canvas are enabled) and dispatches.
  void Update() override;
  void Register() override;
  void Unregister() override;

  // One frame's events for the given hit and left-button states, then the stored state.
  void Dispatch(bool hit, bool pressed, bool released, bool held);

  static void UpdateAll();
  static std::vector<UIEventListener*>& Instances();

  bool pressedThisFrame = false;
  bool hovered = false;
  bool pressHeld = false; // a press began and the button has been held since; gates the click
  std::function<void()> onClick;
  std::function<void()> onHoverEnter;
  std::function<void()> onHoverExit;
  std::function<void()> onMouseDown;
  std::function<void()> onMouseDownOutside;
  std::function<void()> onMouseDownInside;
  std::function<void()> onMouseUp;
  std::function<void()> onMouseUpOutside;
  std::function<void()> onMouseUpInside;
  std::function<void()> onMouseHeld;
  std::function<void()> onMouseHeldOutside;
  std::function<void()> onMouseHeldInside;

private:
  // False once the listener is destroyed; a dispatch holds a copy to stop after a handler destroyed it.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace zel

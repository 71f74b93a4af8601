// zel::BehaviorScript: the scripted component. A script class overrides
// OnStart (after attach), OnUpdate (every frame while registered) and OnEnd
// (at detach). Registered scripts are updated once per frame, in
// registration order, by one update function in the component-update list.
//
// Known limits: main thread only. The cached renderer pointers are taken at
// attach time; renderers added later are not seen. Scripts registered during
// the walk first run in the next frame; scripts unregistered during the walk
// are not run (the walk stops at the shrunken list's end).
#pragma once

#include "Engine/scene/Object.h"

#include <vector>

namespace zel {

class BehaviorScript : public Component {
public:
  BehaviorScript() = default;
  ~BehaviorScript() override = default;

  void OnAttach(Transform* ownerTransform) override;
  void OnDetach() override { OnEnd(); }
  void Update() override { OnUpdate(); }
  void Register() override;
  void Unregister() override;
  virtual void OnStart() {}
  virtual void OnEnd() {}
  virtual void OnUpdate() {}

  // The per-frame walk over the script instance list.
  static void UpdateAll();

  Renderer3D* renderer3D = nullptr;
  Renderer2D* renderer2D = nullptr;
  BaseObject* object = nullptr;
  Transform* objectTransform = nullptr;
};

// Every registered script, in registration order (not owned).
extern std::vector<BehaviorScript*> behaviorScripts;

} // namespace zel

// zel::BehaviorScript: attach caching, the script list and its update.
#include "Engine/scene/BehaviorScript.h"

#include "Engine/core/Registries.h"

#include <algorithm>

namespace zel {

std::vector<BehaviorScript*> behaviorScripts;

namespace {
const ComponentUpdateRegistration registration(ComponentUpdateSlot::BehaviorScript, &BehaviorScript::UpdateAll);
} // namespace

void BehaviorScript::OnAttach(Transform*) {
  object = owner;
  if (owner->Is3D())
    renderer3D = owner->As3D()->GetRenderer(0);
  else
    renderer2D = owner->As2D()->GetRenderer(0);
  objectTransform = owner->transform;
  OnStart();
}

void BehaviorScript::Register() { behaviorScripts.push_back(this); }

void BehaviorScript::Unregister() {
  auto it = std::find(behaviorScripts.begin(), behaviorScripts.end(), this);
  if (it != behaviorScripts.end()) behaviorScripts.erase(it);
}

void BehaviorScript::UpdateAll() {
  const size_t count = behaviorScripts.size();
  for (size_t i = 0; i < count && i < behaviorScripts.size(); ++i)
    behaviorScripts[i]->Update();
}

} // namespace zel

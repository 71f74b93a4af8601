// Component-update registrations from a second unit, made by static
// initialisers in an order the registry must not keep.
#include "Engine/core/Registries.h"

#include <vector>

std::vector<int>& RegistrationCalls();

namespace {
void UpdateButtons() { RegistrationCalls().push_back(10); }
void UpdateRenderer3D() { RegistrationCalls().push_back(6); }
void UpdateScripts() { RegistrationCalls().push_back(1); }

zel::ComponentUpdateRegistration buttons(zel::ComponentUpdateSlot::UIButton, &UpdateButtons);
zel::ComponentUpdateRegistration renderer3D(zel::ComponentUpdateSlot::Renderer3D, &UpdateRenderer3D);
zel::ComponentUpdateRegistration scripts(zel::ComponentUpdateSlot::BehaviorScript, &UpdateScripts);
} // namespace

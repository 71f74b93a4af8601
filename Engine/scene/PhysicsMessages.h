// Texts of the physics facade.
#pragma once

namespace zel::messages::scene {

inline constexpr const char* physicsMissing =
    "zel::Physics call made without physics engine active! use zel::Physics::PhysicsPresent() -> bool; to check if "
    "it's safe to call Physics methods.";
inline constexpr const char* physicsFpsOutOfRange = "Failed to set physics fps [out of range]. Allowed range is (1 - 1,000)";
inline constexpr const char* physicsSetGravity = "Physics::SetGravity()";
inline constexpr const char* physicsGetGravity = "Physics::GetGravity()";
inline constexpr const char* physicsAddBox = "Physics::AddCollisionShape_Box()";
inline constexpr const char* physicsDestroyed = "Physics::~Physics()";
inline constexpr const char* rigidbodySetData = "Rigidbody::Tmp_SetData()";
inline constexpr const char* rigidbodyIsComplete = "Rigidbody::IsComplete()";
inline constexpr const char* rigidbodyPosition = "Rigidbody::GetPhysPosition()";
inline constexpr const char* rigidbodyRotation = "Rigidbody::GetPhysRotation()";

} // namespace zel::messages::scene

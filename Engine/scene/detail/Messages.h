// Fixed texts of the scene model: objects, pools, tags, transforms, cameras,
// canvases and the physics facade.
#pragma once

namespace zel::messages::scene {

inline constexpr const char* defaultObjectName = "unnamed object";
inline constexpr const char* defaultSceneName = "default scene";
inline constexpr const char* componentNotPresent = "Attempted to remove component that was not present.";
inline constexpr const char* noBoundCanvas =
    "Cannot create Object2D without a bound canvas.  Use Zel::BindCanvas(); first.";
inline constexpr const char* slotAlreadyFree = "fuck";
inline constexpr const char* tagOutOfRangePrefix = "tag #";
inline constexpr const char* tagOutOfRangeSuffix = " is out of range.";
inline constexpr const char* childRecursionPrefix = "Maximum Transform child recursion exceeded (";
inline constexpr const char* childRecursionSuffix = ").  Some children may not receive Transform updates";
inline constexpr const char* noTransformBuffer = "There is no ZEL_TRANSFORM buffer attached to this material.";
inline constexpr const char* transform2DParent = "Only set parent of Transform2D to another Transform2D please.";

// Cameras and canvases
inline constexpr const char* cameraTargetNull = "Camera's renderTarget was nullptr";
inline constexpr const char* cameraTargetNotWindow =
    "Tried to get non-screen renderTarget cast as a screen.. that doesn't work dumbass.";
inline constexpr const char* cameraTargetNotTexture =
    "Tried to get non-texture renderTarget cast as a texture.. that doesn't work dumbass.";
inline constexpr const char* cameraRenderOpenGl = "Camera::Render() was set up for OpenGL but never Vulkan.";
inline constexpr const char* cameraNoWindowPrefix = "Camera::SetRenderTargetWindow(): no window with id ";
inline constexpr const char* uiScaleKey = "uiScale";
inline constexpr const char* uiScaleAuto = "auto";

// The physics facade (Physics.cpp)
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

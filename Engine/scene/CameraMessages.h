// Fixed texts of cameras and canvases.
#pragma once

namespace zel::messages {
inline constexpr const char* cameraTargetNull = "Camera's renderTarget was nullptr";
inline constexpr const char* cameraTargetNotWindow =
    "Tried to get non-screen renderTarget cast as a screen.. that doesn't work dumbass.";
inline constexpr const char* cameraTargetNotTexture =
    "Tried to get non-texture renderTarget cast as a texture.. that doesn't work dumbass.";
inline constexpr const char* cameraRenderOpenGl = "Camera::Render() was set up for OpenGL but never Vulkan.";
inline constexpr const char* cameraNoWindowPrefix = "Camera::SetRenderTargetWindow(): no window with id ";
inline constexpr const char* uiScaleKey = "uiScale";
inline constexpr const char* uiScaleAuto = "auto";
} // namespace zel::messages

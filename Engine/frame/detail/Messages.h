// Fixed texts of the per-frame renderer: the camera list, the camera passes,
// the per-window render and present, and forward lighting.
#pragma once

namespace zel::messages::frame {

inline constexpr const char* tooManyCamerasStart = "Maximum render cameras exceeded! Max of ";
inline constexpr const char* tooManyCamerasEnd = " per frame (this includes Render Textures).";
inline constexpr const char* noCameraStart = "There is no camera rendering to Window_ID: ";
inline constexpr const char* noCameraEnd = ". please create a camera and use cam.SetRenderTargetWindow( windowID );";
inline constexpr const char* suboptimal = "Suboptimal swapchain image.";
inline constexpr const char* acquireFailed = "Failed to grab swapchain image.";
inline constexpr const char* tooManyPresentations = "Too many presentations in one frame. Max is ";
inline constexpr const char* reportCaption = "ZelEngine";
inline constexpr const char* submitFailed = "Render Command Buffer Error: ";
inline constexpr const char* blitToTexture = "VK_Render::RenderCamera() blitting to renderTextures not supported yet.";
inline constexpr const char* tooManyLightsStart = "Attempted to buffer '";
inline constexpr const char* tooManyLightsMiddle = "' lights in one draw, the max is '";
inline constexpr const char* tooManyLightsEnd = "'!";

} // namespace zel::messages::frame

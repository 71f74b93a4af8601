// The global render settings that console commands change (vsync, face-cull
// override, full-screen request) and the swapchain-rebuild queue, worked off
// once per frame at the end of render preparation.
#pragma once

#include <cstdint>
#include <string>

namespace zel::Graphics {
void SetVSync(bool enabled);
// INT_MAX disables the override; any other value forces that Vulkan cull mode.
void SetFaceCullOverride(int32_t cullMode);
void SetFullscreen(bool fullscreen, int32_t windowId);
void QueueSwapchainRebuild(int32_t presentMode);
void ProcessSwapchainRebuilds();
// "IMMEDIATE_KHR", "MAILBOX_KHR", "FIFO_KHR", "FIFO_RELAXED_KHR" or "Unknown".
std::string PresentModeName(int32_t mode);
} // namespace zel::Graphics

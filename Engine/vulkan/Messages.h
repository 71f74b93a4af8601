// Fixed texts of the window, device and swapchain code: the log lines and
// error reports of the Vulkan bring-up, the rebuild queue, the command
// buffers and shutdown.
#pragma once

namespace zel::vkmessages {
// Windows (Window.cpp)
inline constexpr const char* noMonitors = "You have zero monitors connected, why the hell am I even printing this?";
// Each text is an inline constexpr pointer to a string literal, so every file that includes this
// header shares the one definition (C++17 inline variables) and the texts can be used in constant
// expressions.
inline constexpr const char* fullscreenDisabled = "Fullscreen temporarily disabled.  Windowed-fullscreen coming soon";
inline constexpr const char* initFailed = "Vulkan init failed. Device not compatible.";
inline constexpr const char* windowCreateFailed = "Failed to create window.";

// Instance and surfaces (Instance.cpp)
inline constexpr const char* validationLayer = "VK_LAYER_KHRONOS_validation";
// The layer name just above must keep its exact spelling, since Vulkan matches layer names as
// whole strings.
inline constexpr const char* validationMissing = "Validation layers requested but not available.";
inline constexpr const char* validationEnabled = "Vulkan Validation Layers enabled.";
inline constexpr const char* instanceFailed = "Failed to create a vulkan instance";
inline constexpr const char* messengerFailed = "failed.";
// Ends with a newline, so whatever is appended after it begins on a line of its own.
inline constexpr const char* validationPrefix = "Validation Layer:\n";
inline constexpr const char* surfaceFailed = "Failed to create vulkan surface";

// Device (Device.cpp)
inline constexpr const char* noDevices = "no Vulkan compatible devices";
// Ends with a space so the text appended after it stays a separate word.
inline constexpr const char* usingGpu = "CFG: using gpu ";
// The prefix ends with '=' and the suffix begins with a space, so the two wrap a value into one
// sentence; the single quotes are part of the text.
inline constexpr const char* forcedGpuPrefix = "within 'config.ini' UseGpu=";
inline constexpr const char* forcedGpuSuffix = " is not a suitable Vulkan device.";
inline constexpr const char* deviceFailed = "Failed to create Vulkan device.";
inline constexpr const char* graphicsQueueFailed = "Could not fetch graphics queue.";
inline constexpr const char* presentQueueFailed = "Could not fetch presentation queue.";
// Also ends with a space for what is appended after it.
inline constexpr const char* entryPointFailed = "Failed to load ";
// Two adjacent literals that the compiler joins into one string; the space between the words sits
// at the end of the first piece and must stay there when either piece is edited.
inline constexpr const char* descriptorPoolWarning = "VulkanInit::CreateDescriptorPool();  Need to come up with better "
                                                     "numbers for pool sizes possibly.  very memory inefficient.";
inline constexpr const char* descriptorPoolFailed = "Failed to create descriptor pool";

// Swapchain and frame resources (Swapchain.cpp)
inline constexpr const char* presentModeUnsupported = "present mode not supported";
inline constexpr const char* swapchainFailed = "Failed to create swapchain";
inline constexpr const char* imageViewFailed = "Failure to create swapchain image view";
inline constexpr const char* framebufferFailed = "Unable to create framebuffer.";
inline constexpr const char* syncFailed = "Somehow there was an error creating semaphores and fences.";

// Memory, images and render passes
inline constexpr const char* noMemoryType = "Failed to find suitable memory type";
inline constexpr const char* allocateFailed = "Failed to allocate memory!";
inline constexpr const char* noSupportedFormat = "Failed to find a supported format";
inline constexpr const char* imageFailed = "Failed to create image!";
inline constexpr const char* imageViewCreateFailed = "Failed to create image view!";
inline constexpr const char* renderPassFailed = "Failed to create render pass";

// Bring-up sequence (Graphics.cpp): the report box and its step messages
inline constexpr const char* reportCaption = "ZelEngine";
// Ends with a colon and a space, so a text appended after it reads as one line.
inline constexpr const char* initErrorPrefix = "Vulkan Init error: ";
// The step texts are whole sentences ending in a full stop, unlike the prefixes of this file, and
// need nothing appended.
inline constexpr const char* stepSurface = "Failed to create surface.";
inline constexpr const char* stepDevice = "Gpu does not support Vulkan with necessary extensions";
inline constexpr const char* stepLogicalDevice = "Failed to create logical device.";
inline constexpr const char* stepSwapchain = "Failed to create swapchain.";
inline constexpr const char* stepImageViews = "Failed to create image views.";
inline constexpr const char* stepSync = "Failed to create semaphores and fences.";
inline constexpr const char* stepDescriptorPool = "Failed to create descriptor pool.";
inline constexpr const char* stepDepth = "Failed to create depth buffer.";
inline constexpr const char* bye = "Bye! <3";

// Render settings and rebuilds (RenderSettings.cpp)
inline constexpr const char* vsyncOn = "enabled vsync";
inline constexpr const char* vsyncOff = "disabled vsync";
inline constexpr const char* zeroDimension = "Screen dimension of 0 detected. swapchain will not be rebuilt.";
// Ends with a space so that whatever is appended follows as a separate word.
inline constexpr const char* rebuiltSwapchain = "rebuilt swapchain for window: ";

// Command pools and buffers (CommandBuffers.cpp)
inline constexpr const char* commandPoolFailed = "Failed to create command pool";
inline constexpr const char* commandBufferFailed = "Could not create command buffer";
inline constexpr const char* beginFailed = "Could not record command buffer";
inline constexpr const char* endFailed = "Failed to record command buffer";
} // namespace zel::vkmessages

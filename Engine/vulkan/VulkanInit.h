// The Vulkan bring-up steps: instance, validation and debug messenger,
// surfaces, GPU choice, logical device, descriptor pool, swapchains and the
// per-window frame resources. Each step logs its own failure and returns
// false; the bring-up sequence (Graphics.h) turns that into its report.
// The choosers are pure functions so that their tables test without a GPU.
#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zel {

struct Window;

struct QueueFamilyIndices {
  std::optional<uint32_t> graphicsFamily;
  std::optional<uint32_t> presentFamily;
  bool IsComplete() const { return graphicsFamily.has_value() && presentFamily.has_value(); }
};

// A device of the automatic choice.
struct GpuCandidate {
  VkPhysicalDevice device = VK_NULL_HANDLE;
  bool discrete = false;
  uint64_t rawScore = 0; // maxUniformBufferRange
  float Score() const;
  bool IsBetterThan(const GpuCandidate& other) const;
};

struct SwapchainSupportDetails {
  VkSurfaceCapabilitiesKHR capabilities{};
  std::vector<VkSurfaceFormatKHR> formats;
  std::vector<VkPresentModeKHR> presentModes;
};

// What the GPU choice knows of one enumerated device.
struct GpuChoiceEntry {
  VkPhysicalDevice device = VK_NULL_HANDLE;
  bool suitable = false;
  bool discrete = false;
  uint64_t maxUniformBufferRange = 0;
};

// Outcome of the GPU choice: the index chosen, or why none was.
struct GpuChoice {
  int index = -1;        // into the entries; -1 when none
  bool forced = false;   // chosen through useGpu
  bool forcedUnsuitable = false; // useGpu named a missing or unsuitable device
};

namespace VulkanInit {

inline constexpr const char* deviceExtensions[] = {"VK_KHR_swapchain", "VK_EXT_sampler_filter_minmax",
                                                   "VK_EXT_extended_dynamic_state"};

// Instance, validation, surfaces.
bool CreateInstance();
std::vector<const char*> GetRequiredExtensions();
bool CheckValidationLayerSupport(const std::vector<const char*>& layers);
VKAPI_ATTR VkBool32 VKAPI_CALL DebugCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                             VkDebugUtilsMessageTypeFlagsEXT types,
                                             const VkDebugUtilsMessengerCallbackDataEXT* data, void* userData);
VkResult CreateDebugUtilsMessenger(VkInstance instance, const VkDebugUtilsMessengerCreateInfoEXT* info,
                                   const VkAllocationCallbacks* allocator, VkDebugUtilsMessengerEXT* messenger);
void DestroyDebugUtilsMessenger(VkInstance instance, VkDebugUtilsMessengerEXT messenger,
                                const VkAllocationCallbacks* allocator);
bool CreateSurface(Window* window);

// Device.
QueueFamilyIndices FindQueueFamilies(VkPhysicalDevice device, Window* window);
bool CheckDeviceExtensionSupport(VkPhysicalDevice device);
// Why the device cannot be used, or null when it can.
const char* DeviceRejection(VkPhysicalDevice device, Window* window);
bool IsDeviceSuitable(VkPhysicalDevice device, Window* window);
// useGpu is the config value (-1: automatic). Pure: no Vulkan calls.
GpuChoice ChooseGpu(const std::vector<GpuChoiceEntry>& entries, int useGpu);
bool PickPhysicalDevice(Window* window);
bool CreateLogicalDevice(Window* window);
bool CreateDescriptorPool(uint32_t descriptorsPerType, uint32_t maxSets);
void SetDescriptorPoolLimits(int maxSets, int descriptorsPerType);

// Swapchain and frame resources.
SwapchainSupportDetails QuerySwapchainSupport(VkPhysicalDevice device, Window* window);
VkSurfaceFormatKHR ChooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats);
// requestedMode INT_MAX stands for the current present mode. A main-window
// choice (not secondary) records the mode it got as the current one.
VkPresentModeKHR ChoosePresentMode(const std::vector<VkPresentModeKHR>& modes, bool secondary,
                                   int32_t requestedMode);
// framebufferSize is used only when the surface leaves the extent to the window.
VkExtent2D ChooseSwapExtent(const VkSurfaceCapabilitiesKHR& capabilities, VkExtent2D framebufferSize);
VkExtent2D ChooseSwapExtent(const VkSurfaceCapabilitiesKHR& capabilities, Window* window);
uint32_t ChooseImageCount(const VkSurfaceCapabilitiesKHR& capabilities);
bool CreateSwapchain(Window* window, bool secondary, VkSwapchainKHR oldSwapchain);
bool CreateImageSemaphores(Window* window);
bool CreateImageViews(Window* window);
bool CreateDepthBuffer(Window* window);
bool CreateFramebuffers(Window* window, const VkRenderPass* renderPass);
bool CreateSyncObjects(Window* window, bool firstWindow);

// Releases the swapchain's views and framebuffers (the vectors keep their length).
void DestroySwapchainViews(Window* window);
// Releases the depth image, view and memory and takes the memory off the in-use statistic.
void DestroyDepthBuffer(Window* window);

} // namespace VulkanInit
} // namespace zel

// The Vulkan 1.1 instance, the optional validation layer with its debug
// messenger, and window surfaces. The surface comes from the window library
// (glfwCreateWindowSurface), which also names the instance extensions it
// needs. With validation requested the debug-utils extension is enabled too:
// without it the messenger's entry points do not exist.
#include "Engine/core/Log.h"
#include "Engine/core/Config.h"
#include "Engine/platform/Platform.h"
#include "Engine/vulkan/detail/Messages.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/VulkanInit.h"

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

#include <cstring>

namespace zel::VulkanInit {

// The names are copied into an owned vector so CreateInstance can append the debug-utils name. A
// null list from the window library gives an empty vector, and then no window extensions are
// enabled.
std::vector<const char*> GetRequiredExtensions() {
  uint32_t count = 0;
  const char** names = glfwGetRequiredInstanceExtensions(&count);
  if (!names) return {};
  return std::vector<const char*>(names, names + count);
}

bool CheckValidationLayerSupport(const std::vector<const char*>& layers) {
  uint32_t count = 0;
  // This is the two-call enumeration: first the count, then the fill. The resize keeps only what
  // the second call wrote.
  vkEnumerateInstanceLayerProperties(&count, nullptr);
  std::vector<VkLayerProperties> available(count);
  vkEnumerateInstanceLayerProperties(&count, available.data());
  available.resize(count);
  // Every wanted name must match a layer name exactly. An empty wanted list gives true.
  for (const char* wanted : layers) {
    bool found = false;
    for (const auto& layer : available) found = found || std::strcmp(wanted, layer.layerName) == 0;
    if (!found) return false;
  }
  return true;
}

// Only error and warning messages are printed. Verbose ones, which the messenger also asks for,
// end here unprinted. Returning VK_FALSE lets the call that raised the message go on.
VKAPI_ATTR VkBool32 VKAPI_CALL DebugCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                             VkDebugUtilsMessageTypeFlagsEXT, const VkDebugUtilsMessengerCallbackDataEXT* data,
                                             void*) {
  // Null data or a null message prints just the prefix.
  const std::string text = std::string(messages::vulkan::validationPrefix) + (data && data->pMessage ? data->pMessage : "");
  if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT)
    PrintError(text);
  else if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT)
    PrintWarning(text);
  return VK_FALSE;
}

// Extension functions are fetched by name from the instance. If the function is absent, the
// messenger is left untouched and VK_ERROR_EXTENSION_NOT_PRESENT comes back.
VkResult CreateDebugUtilsMessenger(VkInstance instance, const VkDebugUtilsMessengerCreateInfoEXT* info,
                                   const VkAllocationCallbacks* allocator, VkDebugUtilsMessengerEXT* messenger) {
  auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
      vkGetInstanceProcAddr(instance, "vkCreateDebugUtilsMessengerEXT"));
  if (!create) return VK_ERROR_EXTENSION_NOT_PRESENT;
  return create(instance, info, allocator, messenger);
}

void DestroyDebugUtilsMessenger(VkInstance instance, VkDebugUtilsMessengerEXT messenger,
                                const VkAllocationCallbacks* allocator) {
  auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
      vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
  // A missing entry point makes destruction a no-op.
  if (destroy) destroy(instance, messenger, allocator);
}

namespace {
bool InstanceHasExtension(const char* name) {
  uint32_t count = 0;
  vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
  std::vector<VkExtensionProperties> available(count);
  vkEnumerateInstanceExtensionProperties(nullptr, &count, available.data());
  // The loop is bounded by both the count the second call reported and the vector's size.
  for (uint32_t i = 0; i < count && i < available.size(); ++i)
    if (std::strcmp(available[i].extensionName, name) == 0) return true;
  return false;
}
} // namespace

bool CreateInstance() {
  // Address-sanitizer builds only (a no-op elsewhere): the drivers and layers
  // stay mapped, so the leak checker at exit can name their blocks.
  platform::KeepVulkanLibrariesLoaded();
  uint32_t extensionCount = 0;
  // Returns false with no error line, and no instance is made.
  if (vkEnumerateInstanceExtensionProperties(nullptr, &extensionCount, nullptr) != VK_SUCCESS || extensionCount == 0)
    return false;

  VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
  app.pApplicationName = "Zelmora VK";
  app.applicationVersion = VK_MAKE_VERSION(1, 0, 0);
  app.pEngineName = "Zelmora";
  app.engineVersion = VK_MAKE_VERSION(1, 0, 0);
  app.apiVersion = VK_API_VERSION_1_1;
  // Graphics_Shutdown destroys device-level objects only when this value is 0.
  vkContext.graphicsApi = 0;

  std::vector<const char*> extensions = GetRequiredExtensions();
  // Only a config value of 1 turns validation on.
  const bool validation = Config::GetInt("vulkanValidationLayers", 0, 1, 0) == 1;
  const std::vector<const char*> layers{messages::vulkan::validationLayer};
  VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
  info.pApplicationInfo = &app;
  if (validation) {
    // The debug-utils extension is added only when the loader offers it. Otherwise the messenger
    // creation below fails with just an error line.
    if (InstanceHasExtension(VK_EXT_DEBUG_UTILS_EXTENSION_NAME)) extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    // A missing layer logs an error, but the instance is still created, without layers.
    if (!CheckValidationLayerSupport(layers)) {
      PrintError(messages::vulkan::validationMissing);
    } else {
      info.enabledLayerCount = static_cast<uint32_t>(layers.size());
      info.ppEnabledLayerNames = layers.data();
      Print(messages::vulkan::validationEnabled);
    }
  }
  info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
  info.ppEnabledExtensionNames = extensions.data();
  // info points into app, layers and extensions, which all live until this call returns.
  if (vkCreateInstance(&info, nullptr, &vkContext.instance) != VK_SUCCESS) {
    vkContext.instance = VK_NULL_HANDLE;
    PrintError(messages::vulkan::instanceFailed);
    return false;
  }

  // A messenger failure is logged and is not fatal; the instance stays and true is returned.
  if (validation) {
    VkDebugUtilsMessengerCreateInfoEXT messenger{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    messenger.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_VERBOSE_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    messenger.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                            VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                            VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    messenger.pfnUserCallback = DebugCallback;
    if (CreateDebugUtilsMessenger(vkContext.instance, &messenger, nullptr, &vkContext.debugMessenger) != VK_SUCCESS) {
      vkContext.debugMessenger = VK_NULL_HANDLE;
      PrintError(messages::vulkan::messengerFailed);
    }
  }
  return true;
}

bool CreateSurface(Window* window) {
  // Needs the instance to exist already. On failure the surface handle is nulled, so later checks
  // see no surface.
  if (glfwCreateWindowSurface(vkContext.instance, window->handle, nullptr, &window->surface) != VK_SUCCESS) {
    window->surface = VK_NULL_HANDLE;
    PrintError(messages::vulkan::surfaceFailed);
    return false;
  }
  return true;
}

} // namespace zel::VulkanInit

// GPU choice (automatic by score, or forced with the config key useGpu), the
// logical device with its queues and dynamic-state entry points, and the one
// descriptor pool every descriptor set comes from. Each device that is not
// chosen has a reason: unsuitable (features, extensions, surface, queues,
// API version) or outscored.
#include "Engine/core/Log.h"
#include "Engine/core/Config.h"
#include "Engine/vulkan/detail/Messages.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/VulkanInit.h"

#include <set>
#include <string>

namespace zel {

float GpuCandidate::Score() const {
  return static_cast<float>(rawScore) * (discrete ? 2.0f : 1.0f);
}

bool GpuCandidate::IsBetterThan(const GpuCandidate& other) const {
  if (device == VK_NULL_HANDLE) return other.device == VK_NULL_HANDLE;
  if (other.device == VK_NULL_HANDLE) return true;
  return Score() > other.Score();
}

namespace VulkanInit {

QueueFamilyIndices FindQueueFamilies(VkPhysicalDevice device, Window* window) {
  QueueFamilyIndices indices;
  uint32_t count = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(device, &count, nullptr);
  std::vector<VkQueueFamilyProperties> families(count);
  vkGetPhysicalDeviceQueueFamilyProperties(device, &count, families.data());
  for (uint32_t i = 0; i < count; ++i) {
    if (!(families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT)) continue;
    indices.graphicsFamily = i;
    VkBool32 present = VK_FALSE;
    vkGetPhysicalDeviceSurfaceSupportKHR(device, i, window->surface, &present);
    if (present) indices.presentFamily = i;
    break;
  }
  return indices;
}

bool CheckDeviceExtensionSupport(VkPhysicalDevice device) {
  uint32_t count = 0;
  vkEnumerateDeviceExtensionProperties(device, nullptr, &count, nullptr);
  std::vector<VkExtensionProperties> available(count);
  vkEnumerateDeviceExtensionProperties(device, nullptr, &count, available.data());
  std::set<std::string> required(std::begin(deviceExtensions), std::end(deviceExtensions));
  for (uint32_t i = 0; i < count && i < available.size(); ++i) required.erase(available[i].extensionName);
  return required.empty();
}

const char* DeviceRejection(VkPhysicalDevice device, Window* window) {
  VkPhysicalDeviceProperties props{};
  VkPhysicalDeviceFeatures features{};
  vkGetPhysicalDeviceProperties(device, &props);
  vkGetPhysicalDeviceFeatures(device, &features);
  if (!features.geometryShader) return "no geometryShader feature";
  if (!features.samplerAnisotropy) return "no samplerAnisotropy feature";
  if (!CheckDeviceExtensionSupport(device)) return "a required device extension is missing";
  SwapchainSupportDetails support = QuerySwapchainSupport(device, window);
  if (support.formats.empty() || support.presentModes.empty()) return "the surface offers no format or present mode";
  if (!FindQueueFamilies(device, window).IsComplete()) return "no graphics queue that presents to the surface";
  if (props.apiVersion < VK_API_VERSION_1_1) return "Vulkan 1.1 not supported";
  return nullptr;
}

bool IsDeviceSuitable(VkPhysicalDevice device, Window* window) { return DeviceRejection(device, window) == nullptr; }

GpuChoice ChooseGpu(const std::vector<GpuChoiceEntry>& entries, int useGpu) {
  GpuChoice choice;
  if (useGpu != -1) {
    choice.forced = true;
    if (useGpu >= 0 && static_cast<size_t>(useGpu) < entries.size() && entries[useGpu].suitable)
      choice.index = useGpu;
    else
      choice.forcedUnsuitable = true;
    return choice;
  }
  GpuCandidate best;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].suitable) continue;
    GpuCandidate candidate{entries[i].device, entries[i].discrete, entries[i].maxUniformBufferRange};
    if (candidate.IsBetterThan(best)) {
      best = candidate;
      choice.index = static_cast<int>(i);
    }
  }
  return choice;
}

bool PickPhysicalDevice(Window* window) {
  uint32_t count = 0;
  vkEnumeratePhysicalDevices(vkContext.instance, &count, nullptr);
  if (count == 0) {
    PrintError(messages::vulkan::noDevices);
    return false;
  }
  std::vector<VkPhysicalDevice> devices(count);
  vkEnumeratePhysicalDevices(vkContext.instance, &count, devices.data());
  devices.resize(count);

  const int useGpu = Config::GetInt("useGpu", 0, 100, -1);
  std::vector<GpuChoiceEntry> entries;
  std::vector<std::string> rejections;
  for (VkPhysicalDevice device : devices) {
    VkPhysicalDeviceProperties props{};
    vkGetPhysicalDeviceProperties(device, &props);
    const char* rejection = DeviceRejection(device, window);
    entries.push_back({device, rejection == nullptr, props.deviceType == VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU,
                       props.limits.maxUniformBufferRange});
    if (rejection) rejections.push_back(std::string("GPU '") + props.deviceName + "' rejected: " + rejection);
  }
  const GpuChoice choice = ChooseGpu(entries, useGpu);
  if (choice.forcedUnsuitable)
    FatalError(messages::vulkan::forcedGpuPrefix + std::to_string(useGpu) + messages::vulkan::forcedGpuSuffix);
  if (choice.index < 0) {
    for (const auto& line : rejections) PrintError(line);
    return false;
  }
  vkContext.physicalDevice = entries[choice.index].device;
  if (choice.forced) Print(messages::vulkan::usingGpu + std::to_string(choice.index) + ".");
  return true;
}

namespace {
template <typename Fn> void LoadDeviceFunction(Fn& out, const char* name) {
  out = reinterpret_cast<Fn>(vkGetDeviceProcAddr(vkContext.device, name));
  if (!out) FatalError(std::string(messages::vulkan::entryPointFailed) + name);
}
} // namespace

bool CreateLogicalDevice(Window* window) {
  const QueueFamilyIndices families = FindQueueFamilies(vkContext.physicalDevice, window);
  if (!families.IsComplete()) {
    PrintError(messages::vulkan::deviceFailed);
    return false;
  }
  VkPhysicalDeviceFeatures supported{};
  vkGetPhysicalDeviceFeatures(vkContext.physicalDevice, &supported);
  VkPhysicalDeviceFeatures enabled{};
  enabled.samplerAnisotropy = supported.samplerAnisotropy;
  enabled.fillModeNonSolid = supported.fillModeNonSolid;
  enabled.sampleRateShading = supported.sampleRateShading;

  VkPhysicalDeviceExtendedDynamicStateFeaturesEXT dynamicState{
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_EXTENDED_DYNAMIC_STATE_FEATURES_EXT};
  dynamicState.extendedDynamicState = VK_TRUE;

  const std::set<uint32_t> uniqueFamilies{*families.graphicsFamily, *families.presentFamily};
  const float priority = 1.0f;
  std::vector<VkDeviceQueueCreateInfo> queues;
  for (uint32_t family : uniqueFamilies) {
    VkDeviceQueueCreateInfo queue{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queue.queueFamilyIndex = family;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    queues.push_back(queue);
  }

  VkDeviceCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
  info.pNext = &dynamicState;
  info.queueCreateInfoCount = static_cast<uint32_t>(queues.size());
  info.pQueueCreateInfos = queues.data();
  info.pEnabledFeatures = &enabled;
  info.enabledExtensionCount = static_cast<uint32_t>(std::size(deviceExtensions));
  info.ppEnabledExtensionNames = deviceExtensions;
  if (vkCreateDevice(vkContext.physicalDevice, &info, nullptr, &vkContext.device) != VK_SUCCESS) {
    vkContext.device = VK_NULL_HANDLE;
    PrintError(messages::vulkan::deviceFailed);
    return false;
  }
  vkGetDeviceQueue(vkContext.device, *families.graphicsFamily, 0, &vkContext.graphicsQueue);
  if (!vkContext.graphicsQueue) {
    PrintError(messages::vulkan::graphicsQueueFailed);
    return false;
  }
  vkGetDeviceQueue(vkContext.device, *families.presentFamily, 0, &vkContext.presentQueue);
  if (!vkContext.presentQueue) {
    PrintError(messages::vulkan::presentQueueFailed);
    return false;
  }
  LoadDeviceFunction(vkContext.cmdSetDepthWriteEnable, "vkCmdSetDepthWriteEnableEXT");
  LoadDeviceFunction(vkContext.cmdSetDepthCompareOp, "vkCmdSetDepthCompareOpEXT");
  LoadDeviceFunction(vkContext.cmdSetCullMode, "vkCmdSetCullModeEXT");
  LoadDeviceFunction(vkContext.cmdSetFrontFace, "vkCmdSetFrontFaceEXT");
  LoadDeviceFunction(vkContext.cmdSetStencilOp, "vkCmdSetStencilOpEXT");
  LoadDeviceFunction(vkContext.cmdSetStencilTestEnable, "vkCmdSetStencilTestEnableEXT");
  LoadDeviceFunction(vkContext.cmdSetStencilWriteMask, "vkCmdSetStencilWriteMask");
  LoadDeviceFunction(vkContext.cmdSetStencilCompareMask, "vkCmdSetStencilCompareMask");
  LoadDeviceFunction(vkContext.cmdSetStencilReference, "vkCmdSetStencilReference");
  return true;
}

void SetDescriptorPoolLimits(int maxSets, int descriptorsPerType) {
  vkContext.maxDescriptorSets = static_cast<uint32_t>(maxSets);
  vkContext.descriptorsPerType = static_cast<uint32_t>(descriptorsPerType);
}

bool CreateDescriptorPool(uint32_t descriptorsPerType, uint32_t maxSets) {
  PrintWarning(messages::vulkan::descriptorPoolWarning);
  const VkDescriptorPoolSize sizes[] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, descriptorsPerType},
                                        {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, descriptorsPerType},
                                        {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, descriptorsPerType}};
  VkDescriptorPoolCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
  info.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
  info.maxSets = maxSets;
  info.poolSizeCount = 3;
  info.pPoolSizes = sizes;
  if (vkCreateDescriptorPool(vkContext.device, &info, nullptr, &vkContext.descriptorPool) != VK_SUCCESS) {
    vkContext.descriptorPool = VK_NULL_HANDLE;
    PrintError(messages::vulkan::descriptorPoolFailed);
    return false;
  }
  return true;
}

} // namespace VulkanInit
} // namespace zel

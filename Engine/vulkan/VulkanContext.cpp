// The graphics module's one state record (see VulkanContext.h).
#include "Engine/vulkan/VulkanContext.h"

namespace zel {
VulkanContext vkContext;
} // namespace zel

// Sanitizer builds keep the Vulkan drivers and layers mapped past the loader's
// unloading of them with the last instance, so that the leak checker's report
// at exit can name them (built in address-sanitizer builds alone).
#include "Engine/platform/Platform.h"

#include <vulkan/vulkan.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

TEST(VulkanLibraries, StayMappedAfterTheLastInstanceIsDestroyed) {
  zel::platform::KeepVulkanLibrariesLoaded();
  VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
  app.apiVersion = VK_API_VERSION_1_1;
  const char* layers[] = {"VK_LAYER_KHRONOS_validation"};
  VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
  info.pApplicationInfo = &app;
  info.enabledLayerCount = 1;
  info.ppEnabledLayerNames = layers;
  VkInstance instance = VK_NULL_HANDLE;
  ASSERT_EQ(vkCreateInstance(&info, nullptr, &instance), VK_SUCCESS);
  vkDestroyInstance(instance, nullptr);

  const std::vector<std::string> libraries =
      zel::platform::VulkanManifestLibraries(zel::platform::VulkanManifestList());
  ASSERT_FALSE(libraries.empty()) << "no Vulkan manifest: run through tools/gpu-env.sh";
  for (const std::string& library : libraries) {
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr) << library << " is not mapped";
    if (handle) dlclose(handle);
  }
}

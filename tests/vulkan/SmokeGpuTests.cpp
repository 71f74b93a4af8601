// Proves the machine's window and Vulkan setup: a GLFW window under the test
// X server and a Vulkan 1.1 instance with a surface for it.
#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <vector>

TEST(VulkanSmoke, WindowAndSurfaceOnAVulkan11Instance) {
  ASSERT_EQ(glfwInit(), GLFW_TRUE) << "no display: run through tools/setup.sh test";
  ASSERT_EQ(glfwVulkanSupported(), GLFW_TRUE);

  uint32_t extCount = 0;
  const char** exts = glfwGetRequiredInstanceExtensions(&extCount);
  ASSERT_NE(exts, nullptr);

  VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
  app.apiVersion = VK_API_VERSION_1_1;
  VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
  info.pApplicationInfo = &app;
  info.enabledExtensionCount = extCount;
  info.ppEnabledExtensionNames = exts;
  VkInstance instance = VK_NULL_HANDLE;
  ASSERT_EQ(vkCreateInstance(&info, nullptr, &instance), VK_SUCCESS);

  uint32_t deviceCount = 0;
  vkEnumeratePhysicalDevices(instance, &deviceCount, nullptr);
  ASSERT_GT(deviceCount, 0u);
  std::vector<VkPhysicalDevice> devices(deviceCount);
  vkEnumeratePhysicalDevices(instance, &deviceCount, devices.data());
  VkPhysicalDeviceProperties props{};
  vkGetPhysicalDeviceProperties(devices[0], &props);
  EXPECT_GE(props.apiVersion, VK_API_VERSION_1_1);

  glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
  glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
  GLFWwindow* window = glfwCreateWindow(320, 240, "smoke", nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  ASSERT_EQ(glfwCreateWindowSurface(instance, window, nullptr, &surface), VK_SUCCESS);

  VkBool32 presentable = VK_FALSE;
  vkGetPhysicalDeviceSurfaceSupportKHR(devices[0], 0, surface, &presentable);
  EXPECT_EQ(presentable, VK_TRUE);

  vkDestroySurfaceKHR(instance, surface, nullptr);
  glfwDestroyWindow(window);
  vkDestroyInstance(instance, nullptr);
  glfwTerminate();
}

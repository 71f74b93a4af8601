// The engine's own buffer and descriptor backends on lavapipe with the
// validation layer on: a transform takes a uniform slot, binds it to a
// pipeline's ZEL_TRANSFORM set and uploads its matrix; the queued writes,
// frees and releases run clean at the flushes. Brings up its own device.
#include "Engine/scene/Transform3D.h"
#include "Engine/vulkan/Buffer.h"
#include "Engine/vulkan/DeferredDescriptor.h"
#include "Engine/vulkan/Memory.h"
#include "Engine/vulkan/Pipeline.h"
#include "Engine/vulkan/UniformSlotPool.h"
#include "Engine/vulkan/VulkanContext.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zel {
namespace {

std::vector<std::string> validationMessages;

VKAPI_ATTR VkBool32 VKAPI_CALL OnValidation(VkDebugUtilsMessageSeverityFlagBitsEXT, VkDebugUtilsMessageTypeFlagsEXT,
                                            const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
  validationMessages.emplace_back(data->pMessage);
  return VK_FALSE;
}

class TransformGpu : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    test::BecomeMainThread();
    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.apiVersion = VK_API_VERSION_1_1;
    const char* layers[] = {"VK_LAYER_KHRONOS_validation"};
    const char* extensions[] = {VK_EXT_DEBUG_UTILS_EXTENSION_NAME};
    VkDebugUtilsMessengerCreateInfoEXT messenger{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    messenger.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    messenger.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
    messenger.pfnUserCallback = OnValidation;
    VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    info.pNext = &messenger;
    info.pApplicationInfo = &app;
    info.enabledLayerCount = 1;
    info.ppEnabledLayerNames = layers;
    info.enabledExtensionCount = 1;
    info.ppEnabledExtensionNames = extensions;
    ASSERT_EQ(vkCreateInstance(&info, nullptr, &vkContext.instance), VK_SUCCESS);
    auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(vkContext.instance, "vkCreateDebugUtilsMessengerEXT"));
    ASSERT_NE(create, nullptr);
    ASSERT_EQ(create(vkContext.instance, &messenger, nullptr, &vkContext.debugMessenger), VK_SUCCESS);

    uint32_t count = 1;
    vkEnumeratePhysicalDevices(vkContext.instance, &count, &vkContext.physicalDevice);
    ASSERT_EQ(count, 1u);
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queue{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    VkDeviceCreateInfo device{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    device.queueCreateInfoCount = 1;
    device.pQueueCreateInfos = &queue;
    ASSERT_EQ(vkCreateDevice(vkContext.physicalDevice, &device, nullptr, &vkContext.device), VK_SUCCESS);

    const VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 64};
    VkDescriptorPoolCreateInfo pool{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    pool.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
    pool.maxSets = 64;
    pool.poolSizeCount = 1;
    pool.pPoolSizes = &size;
    ASSERT_EQ(vkCreateDescriptorPool(vkContext.device, &pool, nullptr, &vkContext.descriptorPool), VK_SUCCESS);
    vkGetPhysicalDeviceProperties(vkContext.physicalDevice, &vkContext.deviceProperties);
    GpuAllocator::Init(); // buffers live in the pooled memory
  }

  static void TearDownTestSuite() {
    ShutdownUniformSlotPools();
    FlushDescriptorQueues();
    FlushPendingBufferOps();
    GpuAllocator::Shutdown();
    vkDestroyDescriptorPool(vkContext.device, vkContext.descriptorPool, nullptr);
    vkDestroyDevice(vkContext.device, nullptr);
    auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(vkContext.instance, "vkDestroyDebugUtilsMessengerEXT"));
    destroy(vkContext.instance, vkContext.debugMessenger, nullptr);
    vkDestroyInstance(vkContext.instance, nullptr);
    vkContext = VulkanContext{};
  }
};

TEST_F(TransformGpu, SlotBindingAndUploadRunClean) {
  VkDescriptorSetLayoutBinding binding{};
  binding.binding = 2;
  binding.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
  binding.descriptorCount = 1;
  binding.stageFlags = VK_SHADER_STAGE_VERTEX_BIT;
  VkDescriptorSetLayoutCreateInfo layoutInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
  layoutInfo.bindingCount = 1;
  layoutInfo.pBindings = &binding;
  VkDescriptorSetLayout layout = VK_NULL_HANDLE;
  ASSERT_EQ(vkCreateDescriptorSetLayout(vkContext.device, &layoutInfo, nullptr, &layout), VK_SUCCESS);
  Pipeline pipeline;
  pipeline.setLayouts = {layout};
  pipeline.setCount = 1;
  pipeline.TransformBinding() = {0, 2};

  {
    Transform3D transform(true);
    UniformSlot* slot = GetTransformUniformSlot(transform.gpuSlot);
    EXPECT_NE(slot->buffer.GetRecord()->buffer, VK_NULL_HANDLE) << "a never-created buffer is made at once";
    transform.SetPosition(1, 2, 3);
    transform.BindMaterial(&pipeline);
    transform.BindMaterial(&pipeline); // the first set is freed at the flush
    EXPECT_NE(transform.descriptorSet, VK_NULL_HANDLE);
    transform.UploadGpuMatrix();
    FlushDescriptorQueues();
    FlushPendingBufferOps();
    float model[16];
    std::memcpy(model, slot->cpuCopy, sizeof model);
    EXPECT_EQ(model[12], 1.0f);
  }
  FlushDescriptorQueues();

  vk::Buffer buffer;
  Graphics::CreateBuffer(256, &buffer, BufferType::UniformHostCopySrc);
  const uint8_t bytes[256] = {7};
  Graphics::BufferData(&buffer, 0, 256, bytes);
  Graphics::FreeBuffer(&buffer);
  Graphics::CreateBuffer(128, &buffer, BufferType::Vertex);
  Graphics::BufferData(&buffer, 64, 64, bytes);
  FlushPendingBufferOps();
  EXPECT_NE(buffer.GetRecord()->buffer, VK_NULL_HANDLE);
  buffer.Reset();
  FlushPendingBufferOps();

  vkDestroyDescriptorSetLayout(vkContext.device, layout, nullptr);
  EXPECT_TRUE(validationMessages.empty()) << validationMessages.front();
}

} // namespace
} // namespace zel

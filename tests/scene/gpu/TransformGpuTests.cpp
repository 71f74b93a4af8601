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
#include "tests/support/VulkanTestDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zel {
namespace {

// Brings up one device and one descriptor pool for the whole suite; its tests share them through
// vkContext.
class TransformGpu : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_NO_FATAL_FAILURE(test::CreateVulkanTestDevice());
    const VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 64};
    VkDescriptorPoolCreateInfo pool{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    // Individual sets get freed (the second BindMaterial frees the first set), and Vulkan allows
    // that only from a pool created with this flag.
    pool.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
    pool.maxSets = 64;
    pool.poolSizeCount = 1;
    pool.pPoolSizes = &size;
    ASSERT_EQ(vkCreateDescriptorPool(vkContext.device, &pool, nullptr, &vkContext.descriptorPool), VK_SUCCESS);
  }

  static void TearDownTestSuite() {
    // Order matters. The slot pools shut down first so their frees and releases get queued; then
    // the descriptor and buffer queues drain. The device must be idle before the pool, and then
    // the device itself, are destroyed.
    ShutdownUniformSlotPools();
    FlushDescriptorQueues();
    FlushPendingBufferOps();
    vkDeviceWaitIdle(vkContext.device);
    vkDestroyDescriptorPool(vkContext.device, vkContext.descriptorPool, nullptr);
    test::DestroyVulkanTestDevice(); // clears vkContext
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
  // Set 0, binding 2, matching the layout just made.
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
    // Element 12 of the uploaded matrix carries the x of SetPosition(1, 2, 3).
    EXPECT_EQ(model[12], 1.0f);
  }
  FlushDescriptorQueues();

  // Covers a write into a buffer that is freed before any flush, then a partial write at offset 64
  // into a fresh vertex buffer. Both are flushed with the validation layer watching.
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
  // The text after << is built only when the check fails, so front() is read only when messages
  // exist.
  EXPECT_TRUE(test::ValidationMessages().empty()) << test::ValidationMessages().front();
}

} // namespace
} // namespace zel

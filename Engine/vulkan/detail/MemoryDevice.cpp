// The engine's GpuMemoryDevice over vkContext (see MemoryDevice.h).
#include "Engine/vulkan/detail/MemoryDevice.h"

#include "Engine/vulkan/CommandBuffers.h"
#include "Engine/vulkan/VulkanContext.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace zel {
namespace {

class VulkanMemoryDevice final : public GpuMemoryDevice {
public:
  VkPhysicalDeviceMemoryProperties MemoryProperties() override {
    VkPhysicalDeviceMemoryProperties memory{};
    vkGetPhysicalDeviceMemoryProperties(vkContext.physicalDevice, &memory);
    return memory;
  }
  bool AllocateMemory(const VkMemoryAllocateInfo& info, VkDeviceMemory* out) override {
    return vkAllocateMemory(vkContext.device, &info, nullptr, out) == VK_SUCCESS;
  }
  void FreeMemory(VkDeviceMemory memory) override { vkFreeMemory(vkContext.device, memory, nullptr); }

  bool CreateBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer* out) override {
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (vkCreateBuffer(vkContext.device, &info, nullptr, out) == VK_SUCCESS) return true;
    *out = VK_NULL_HANDLE;
    return false;
  }
  void DestroyBuffer(VkBuffer buffer) override { vkDestroyBuffer(vkContext.device, buffer, nullptr); }
  VkMemoryRequirements BufferRequirements(VkBuffer buffer) override {
    VkMemoryRequirements needs{};
    vkGetBufferMemoryRequirements(vkContext.device, buffer, &needs);
    return needs;
  }
  void BindBufferMemory(VkBuffer buffer, VkDeviceMemory memory, VkDeviceSize offset) override {
    vkBindBufferMemory(vkContext.device, buffer, memory, offset);
  }
  VkMemoryRequirements ImageRequirements(VkImage image) override {
    VkMemoryRequirements needs{};
    vkGetImageMemoryRequirements(vkContext.device, image, &needs);
    return needs;
  }
  void BindImageMemory(VkImage image, VkDeviceMemory memory, VkDeviceSize offset) override {
    vkBindImageMemory(vkContext.device, image, memory, offset);
  }

  void WaitForFrames() override {
    constexpr uint64_t forever = std::numeric_limits<uint64_t>::max();
    if (vkContext.transferFence) vkWaitForFences(vkContext.device, 1, &vkContext.transferFence, VK_TRUE, forever);
    if (!vkContext.fenceList.empty())
      vkWaitForFences(vkContext.device, static_cast<uint32_t>(vkContext.fenceList.size()), vkContext.fenceList.data(),
                      VK_TRUE, forever);
  }
  void WriteMemory(VkDeviceMemory memory, const void* bytes, VkDeviceSize size) override {
    void* mapped = nullptr;
    if (vkMapMemory(vkContext.device, memory, 0, size, 0, &mapped) != VK_SUCCESS) return;
    std::memcpy(mapped, bytes, size);
    vkUnmapMemory(vkContext.device, memory);
  }
  void BeginTransfer() override {
    vkResetCommandBuffer(vkContext.transferCommandBuffer, 0);
    BeginCommandBuffer(vkContext.transferCommandBuffer);
    copiedInto.clear();
  }
  void EndTransfer() override { EndCommandBuffer(vkContext.transferCommandBuffer); }
  void CopyBuffer(VkBuffer source, VkBuffer destination, const VkBufferCopy& region) override {
    AfterEarlierWrites(destination);
    vkCmdCopyBuffer(vkContext.transferCommandBuffer, source, destination, 1, &region);
  }
  void ZeroBuffer(VkBuffer destination, VkDeviceSize offset, VkDeviceSize size) override {
    AfterEarlierWrites(destination);
    vkCmdFillBuffer(vkContext.transferCommandBuffer, destination, offset, size, 0);
  }
  void SubmitTransfer(bool waitSemaphore, bool signalSemaphore) override {
    const VkPipelineStageFlags stage = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.waitSemaphoreCount = waitSemaphore ? 1 : 0;
    submit.pWaitSemaphores = &vkContext.transferSemaphore;
    submit.pWaitDstStageMask = &stage;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &vkContext.transferCommandBuffer;
    submit.signalSemaphoreCount = signalSemaphore ? 1 : 0;
    submit.pSignalSemaphores = &vkContext.transferSemaphore;
    vkResetFences(vkContext.device, 1, &vkContext.transferFence);
    vkQueueSubmit(vkContext.graphicsQueue, 1, &submit, vkContext.transferFence);
  }
  void WaitTransferFence() override {
    vkWaitForFences(vkContext.device, 1, &vkContext.transferFence, VK_TRUE, std::numeric_limits<uint64_t>::max());
  }
  void SubmitSemaphoreWait() override {
    const VkPipelineStageFlags stage = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.waitSemaphoreCount = 1;
    submit.pWaitSemaphores = &vkContext.transferSemaphore;
    submit.pWaitDstStageMask = &stage;
    vkQueueSubmit(vkContext.graphicsQueue, 1, &submit, VK_NULL_HANDLE);
  }

private:
  // Copies and fills in one command buffer may run in any order: a later
  // write into a buffer already written in this recording waits for the
  // earlier ones, so the newest bytes win where two writes overlap.
  void AfterEarlierWrites(VkBuffer destination) {
    if (std::find(copiedInto.begin(), copiedInto.end(), destination) != copiedInto.end()) {
      VkMemoryBarrier barrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
      barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
      barrier.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
      vkCmdPipelineBarrier(vkContext.transferCommandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT,
                           VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 1, &barrier, 0, nullptr, 0, nullptr);
      copiedInto.clear();
    }
    copiedInto.push_back(destination);
  }

  std::vector<VkBuffer> copiedInto; // destinations written since the last barrier
};

VulkanMemoryDevice vulkanDevice;
GpuMemoryDevice* current = &vulkanDevice;

} // namespace

void SetGpuMemoryDevice(GpuMemoryDevice* device) { current = device != nullptr ? device : &vulkanDevice; }
GpuMemoryDevice& MemoryDevice() { return *current; }

} // namespace zel

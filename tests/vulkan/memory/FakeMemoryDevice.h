// A GpuMemoryDevice without a device, for the memory pools, buffers and
// staging: handles are counters, allocations and buffers are recorded, and
// the staging calls are logged as short lines ("submit wait=0 signal=1",
// "zero <offset> <size>").
#pragma once

#include "Engine/vulkan/detail/MemoryDevice.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zel::test {

class FakeMemoryDevice final : public GpuMemoryDevice {
public:
  // Type 0 device-local on heap 0; type 1 host-visible and coherent on heap 1.
  explicit FakeMemoryDevice(uint64_t hostHeapSize = 4ull << 20) {
    properties.memoryTypeCount = 2;
    properties.memoryTypes[0] = {VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0};
    properties.memoryTypes[1] = {VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, 1};
    properties.memoryHeapCount = 2;
    properties.memoryHeaps[0] = {8ull << 30, VK_MEMORY_HEAP_DEVICE_LOCAL_BIT};
    properties.memoryHeaps[1] = {hostHeapSize, 0};
  }

  VkPhysicalDeviceMemoryProperties MemoryProperties() override { return properties; }
  bool AllocateMemory(const VkMemoryAllocateInfo& info, VkDeviceMemory* out) override {
    if (failAllocations) return false;
    *out = reinterpret_cast<VkDeviceMemory>(++next);
    liveMemory[*out] = info.allocationSize;
    return true;
  }
  void FreeMemory(VkDeviceMemory memory) override { liveMemory.erase(memory); }
  bool CreateBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer* out) override {
    if (failBuffers) return false;
    *out = reinterpret_cast<VkBuffer>(++next);
    liveBuffers[*out] = {size, usage};
    return true;
  }
  void DestroyBuffer(VkBuffer buffer) override {
    liveBuffers.erase(buffer);
    destroyedBuffers.insert(buffer);
  }
  VkMemoryRequirements BufferRequirements(VkBuffer buffer) override {
    const VkDeviceSize size = liveBuffers[buffer].size;
    return {(size + 255) / 256 * 256, 256, 0b11};
  }
  void BindBufferMemory(VkBuffer buffer, VkDeviceMemory memory, VkDeviceSize offset) override {
    bindings[buffer] = {memory, offset};
  }
  VkMemoryRequirements ImageRequirements(VkImage image) override { return images[image]; }
  void BindImageMemory(VkImage image, VkDeviceMemory memory, VkDeviceSize offset) override {
    imageBindings[image] = {memory, offset};
  }

  void WaitForFrames() override { log.push_back("wait-frames"); }
  void WriteMemory(VkDeviceMemory, const void*, VkDeviceSize size) override {
    log.push_back("write " + std::to_string(size));
  }
  void BeginTransfer() override { log.push_back("begin"); }
  void EndTransfer() override { log.push_back("end"); }
  void CopyBuffer(VkBuffer, VkBuffer destination, const VkBufferCopy& region) override {
    copies.push_back({destination, region});
    log.push_back("copy " + std::to_string(region.srcOffset) + "->" + std::to_string(region.dstOffset) + " " +
                  std::to_string(region.size));
  }
  void ZeroBuffer(VkBuffer destination, VkDeviceSize offset, VkDeviceSize size) override {
    zeroed.push_back({destination, {0, offset, size}});
    log.push_back("zero " + std::to_string(offset) + " " + std::to_string(size));
  }
  void SubmitTransfer(bool waitSemaphore, bool signalSemaphore) override {
    log.push_back(std::string("submit wait=") + (waitSemaphore ? "1" : "0") + " signal=" + (signalSemaphore ? "1" : "0"));
  }
  void WaitTransferFence() override { log.push_back("wait-fence"); }
  void SubmitSemaphoreWait() override { log.push_back("semaphore-wait"); }

  struct BufferInfo {
    VkDeviceSize size;
    VkBufferUsageFlags usage;
  };
  struct Binding {
    VkDeviceMemory memory;
    VkDeviceSize offset;
  };
  struct Copy {
    VkBuffer destination;
    VkBufferCopy region;
  };

  VkPhysicalDeviceMemoryProperties properties{};
  bool failAllocations = false;
  bool failBuffers = false;
  uintptr_t next = 0x100;
  std::map<VkDeviceMemory, VkDeviceSize> liveMemory;
  std::map<VkBuffer, BufferInfo> liveBuffers;
  std::set<VkBuffer> destroyedBuffers;
  std::map<VkBuffer, Binding> bindings;
  std::map<VkImage, VkMemoryRequirements> images;
  std::map<VkImage, Binding> imageBindings;
  std::vector<std::string> log;
  std::vector<Copy> copies;
  std::vector<Copy> zeroed; // region.srcOffset unused
};

} // namespace zel::test

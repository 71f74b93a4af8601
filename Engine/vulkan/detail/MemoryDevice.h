// The device calls of the GPU memory pools, the buffers and the staging
// copy, behind one small interface. The engine's own implementation talks to
// vkContext's device, queue, transfer command buffer, transfer fence and
// semaphore; tests install a recording one so the pools' bookkeeping, the
// buffer state machine and the staging chunking run without a device.
//
// Known limits: main thread only. Texture uploads and mipmaps record their
// own commands and always need the real device.
#pragma once

#include <vulkan/vulkan.h>

namespace zel {

class GpuMemoryDevice {
public:
  virtual ~GpuMemoryDevice() = default;

  virtual VkPhysicalDeviceMemoryProperties MemoryProperties() = 0;
  virtual bool AllocateMemory(const VkMemoryAllocateInfo& info, VkDeviceMemory* out) = 0;
  virtual void FreeMemory(VkDeviceMemory memory) = 0;

  // Exclusive sharing; false (and no buffer) on failure.
  virtual bool CreateBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer* out) = 0;
  virtual void DestroyBuffer(VkBuffer buffer) = 0;
  virtual VkMemoryRequirements BufferRequirements(VkBuffer buffer) = 0;
  virtual void BindBufferMemory(VkBuffer buffer, VkDeviceMemory memory, VkDeviceSize offset) = 0;
  virtual VkMemoryRequirements ImageRequirements(VkImage image) = 0;
  virtual void BindImageMemory(VkImage image, VkDeviceMemory memory, VkDeviceSize offset) = 0;

  // Staging: the transfer fence, then every window's in-flight fence.
  virtual void WaitForFrames() = 0;
  // Maps host-visible memory at offset 0, copies the bytes in and unmaps.
  virtual void WriteMemory(VkDeviceMemory memory, const void* bytes, VkDeviceSize size) = 0;
  // Resets and begins / ends the transfer command buffer.
  virtual void BeginTransfer() = 0;
  virtual void EndTransfer() = 0;
  virtual void CopyBuffer(VkBuffer source, VkBuffer destination, const VkBufferCopy& region) = 0;
  // Zeros size bytes of the destination from offset (both multiples of 4), in
  // the order of the recording's copies.
  virtual void ZeroBuffer(VkBuffer destination, VkDeviceSize offset, VkDeviceSize size) = 0;
  // Resets the transfer fence and submits the transfer command buffer with
  // it, waiting on and / or signalling the transfer semaphore.
  virtual void SubmitTransfer(bool waitSemaphore, bool signalSemaphore) = 0;
  virtual void WaitTransferFence() = 0;
  // An empty submission that only waits on the transfer semaphore.
  virtual void SubmitSemaphoreWait() = 0;
};

// Installs the device; null restores the engine's (vkContext).
void SetGpuMemoryDevice(GpuMemoryDevice* device);
GpuMemoryDevice& MemoryDevice();

} // namespace zel

// A recording GPU backend for tests: buffer creations, writes and releases
// and descriptor traffic, in place of the device.
#pragma once

#include "Engine/vulkan/Buffer.h"
#include "Engine/vulkan/DeferredDescriptor.h"

#include <cstdint>
#include <vector>

namespace zel::test {

// Records buffer creations, writes and releases and descriptor traffic.
class RecordingGpu final : public GpuBufferBackend, public DescriptorBackend {
public:
  // One staged write; its bytes are copied out of the operation so tests can still read them after
  // the call.
  struct Write {
    VkBuffer buffer;
    uint32_t offset;
    std::vector<uint8_t> bytes;
  };

  // Buffers and descriptor sets draw handles from one counter that counts up from nextHandle, so
  // no two handles match and none is VK_NULL_HANDLE. Sizes are kept in call order, and the buffer
  // type is ignored.
  void CreateGpuBuffer(uint32_t size, vk::BufferRecord& record, BufferType) override {
    record.buffer = reinterpret_cast<VkBuffer>(++nextHandle);
    created.push_back(size);
  }
  void ReleaseGpuBuffer(vk::BufferRecord& record) override { released.push_back(record.buffer); }
  void StageBufferWrite(const PendingBufferOp& op) override {
    writes.push_back({op.record->buffer, op.offset, std::vector<uint8_t>(op.data, op.data + op.size)});
  }
  // Returning VK_NULL_HANDLE while failSetAllocation is set lets tests drive the path where set
  // allocation fails.
  VkDescriptorSet AllocateDescriptorSet(VkDescriptorSetLayout) override {
    if (failSetAllocation) return VK_NULL_HANDLE;
    return reinterpret_cast<VkDescriptorSet>(++nextHandle);
  }
  // Only pBufferInfo[0] is kept; any further descriptors in the same write are not recorded.
  void UpdateDescriptorSet(const VkWriteDescriptorSet& write) override {
    descriptorWrites.push_back({write.dstSet, write.dstBinding, write.pBufferInfo[0]});
  }
  void FreeDescriptorSets(const VkDescriptorSet* sets, uint32_t count) override {
    freedSets.insert(freedSets.end(), sets, sets + count);
  }

  struct DescriptorWrite {
    VkDescriptorSet set;
    uint32_t binding;
    VkDescriptorBufferInfo info;
  };

  bool failSetAllocation = false;
  uintptr_t nextHandle = 0x1000;
  std::vector<uint32_t> created;
  std::vector<VkBuffer> released;
  std::vector<Write> writes;
  std::vector<DescriptorWrite> descriptorWrites;
  std::vector<VkDescriptorSet> freedSets;
};

} // namespace zel::test

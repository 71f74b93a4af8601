// Shared helpers of the mesh, material and renderer tests: a recording GPU
// (buffers, descriptor sets and both kinds of descriptor write) and a
// hand-made pipeline description that materials can be built on without a
// device.
#pragma once

#include "Engine/vulkan/Buffer.h"
#include "Engine/vulkan/DeferredDescriptor.h"
#include "Engine/vulkan/Pipeline.h"
#include "Engine/vulkan/UniformSlotPool.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zel::test {

class RenderRecordingGpu final : public GpuBufferBackend, public DescriptorBackend {
public:
  struct DescriptorWrite {
    VkDescriptorSet set;
    uint32_t binding;
    VkDescriptorType type;
    VkBuffer buffer;  // uniform-buffer writes
    VkImageView view; // image writes
  };

  void CreateGpuBuffer(uint32_t size, vk::BufferRecord& record, BufferType type) override {
    record.buffer = reinterpret_cast<VkBuffer>(++nextHandle);
    created.push_back({size, type});
  }
  void ReleaseGpuBuffer(vk::BufferRecord& record) override { released.push_back(record.buffer); }
  void StageBufferWrite(const PendingBufferOp& op) override {
    writes.emplace_back(op.data, op.data + op.size);
    writeTargets.push_back({op.record ? op.record->buffer : VK_NULL_HANDLE, op.offset, op.size});
  }
  VkDescriptorSet AllocateDescriptorSet(VkDescriptorSetLayout layout) override {
    allocatedLayouts.push_back(layout);
    if (failSetAllocation) return VK_NULL_HANDLE;
    auto set = reinterpret_cast<VkDescriptorSet>(++nextHandle);
    allocatedSets.push_back(set);
    return set;
  }
  void UpdateDescriptorSet(const VkWriteDescriptorSet& write) override {
    DescriptorWrite record{write.dstSet, write.dstBinding, write.descriptorType, VK_NULL_HANDLE, VK_NULL_HANDLE};
    if (write.pBufferInfo) record.buffer = write.pBufferInfo[0].buffer;
    if (write.pImageInfo) record.view = write.pImageInfo[0].imageView;
    descriptorWrites.push_back(record);
  }
  void FreeDescriptorSets(const VkDescriptorSet* sets, uint32_t count) override {
    freedSets.insert(freedSets.end(), sets, sets + count);
  }

  struct Created {
    uint32_t size;
    BufferType type;
  };
  bool failSetAllocation = false;
  uintptr_t nextHandle = 0x1000;
  std::vector<Created> created;
  std::vector<VkBuffer> released;
  std::vector<std::vector<uint8_t>> writes;
  struct WriteTarget {
    VkBuffer buffer;
    uint32_t offset;
    uint32_t size;
  };
  std::vector<WriteTarget> writeTargets; // per write: where its bytes went
  std::vector<VkDescriptorSetLayout> allocatedLayouts;
  std::vector<VkDescriptorSet> allocatedSets;
  std::vector<DescriptorWrite> descriptorWrites;
  std::vector<VkDescriptorSet> freedSets;
};

// Installs the recording GPU for the test's life and flushes the queues.
class RenderTest : public ::testing::Test {
protected:
  void SetUp() override {
    BecomeMainThread();
    SetGpuBufferBackend(&gpu);
    SetDescriptorBackend(&gpu);
  }
  void TearDown() override {
    ShutdownUniformSlotPools(); // the slots the test's objects took (Object3D::Create and the like)
    Flush();
    SetGpuBufferBackend(nullptr);
    SetDescriptorBackend(nullptr);
  }
  void Flush() {
    FlushDescriptorQueues();
    FlushPendingBufferOps();
  }

  RenderRecordingGpu gpu;
};

// Fake handles for set layouts and pipeline-owned sets.
template <typename Handle> Handle FakeHandle(uintptr_t value) { return reinterpret_cast<Handle>(value); }

// A pipeline description with the given set numbers (ascending), shared set
// positions and optional ZEL_CAMERA / ZEL_LIGHTING positions. Its own sets
// are 0x900 + position and its layouts 0x800 + position.
inline Pipeline MakePipeline(std::vector<uint8_t> setNumbers, std::vector<uint8_t> shared = {},
                             uint8_t cameraSlot = 255, uint8_t lightingSlot = 255) {
  Pipeline p;
  p.setNumbers = std::move(setNumbers);
  p.setCount = static_cast<uint8_t>(p.setNumbers.size());
  for (size_t k = 0; k < p.setNumbers.size(); ++k) {
    p.setLayouts.push_back(FakeHandle<VkDescriptorSetLayout>(0x800 + k));
    p.descriptorSets.push_back(FakeHandle<VkDescriptorSet>(0x900 + k));
  }
  p.sharedSets = std::move(shared);
  p.sharedSetCount = static_cast<uint8_t>(p.sharedSets.size());
  p.CameraBinding().setSlot = cameraSlot;
  p.LightingBinding() = {lightingSlot, 3};
  return p;
}

} // namespace zel::test

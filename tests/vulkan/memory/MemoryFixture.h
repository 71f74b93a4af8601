// Pools built over the fake device, with limits U = 256 and S(storage) = 262144
// and a host heap that makes the staging buffer a quarter of its size.
#pragma once

#include "Engine/vulkan/Buffer.h"
#include "Engine/vulkan/DeferredDescriptor.h"
#include "Engine/vulkan/Memory.h"
#include "Engine/vulkan/Staging.h"
#include "Engine/vulkan/VulkanContext.h"
#include "tests/support/LogCapture.h"
#include "tests/vulkan/memory/FakeMemoryDevice.h"

#include <gtest/gtest.h>

#include <memory>

namespace zel::test {

class MemoryFixture : public ::testing::Test {
protected:
  void SetUp() override { Build(4ull << 20); }
  void TearDown() override {
    Frame();
    GpuAllocator::Shutdown();
    SetGpuMemoryDevice(nullptr);
    SetDescriptorBackend(nullptr);
  }
  // (Re)builds the pools over a fresh fake device with that host heap.
  void Build(uint64_t hostHeap) {
    if (GpuAllocator::IsInitialised()) {
      Frame();
      GpuAllocator::Shutdown();
    }
    BecomeMainThread();
    device = std::make_unique<FakeMemoryDevice>(hostHeap);
    SetGpuMemoryDevice(device.get());
    vkContext.deviceProperties.limits.maxUniformBufferRange = 65536;
    vkContext.deviceProperties.limits.minUniformBufferOffsetAlignment = 256;
    vkContext.deviceProperties.limits.minStorageBufferOffsetAlignment = 16;
    GpuAllocator::Init();
    Frame();
  }
  // The buffer part of the per-frame flush; the device log starts afresh.
  void Frame() {
    FlushDescriptorQueues();
    FlushPendingBufferOps();
    SubmitStaging(true, false, true);
    TakeTransferSignal();
    frameScratch.Rewind();
    device->log.clear();
    device->copies.clear();
    device->zeroed.clear();
  }

  std::unique_ptr<FakeMemoryDevice> device;
};

} // namespace zel::test

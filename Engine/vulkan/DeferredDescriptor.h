// Descriptor updates deferred to the per-frame flush: queued descriptor
// writes (whose buffer may be resolved from a vk::Buffer record at flush
// time) and queued descriptor-set frees, applied by FlushDescriptorQueues
// after the frames in flight have finished. Also the allocation of single
// descriptor sets from the engine's descriptor pool.
//
// The Vulkan calls go through a DescriptorBackend; the engine's default uses
// vkContext's device and descriptor pool, tests install a recording one.
//
// Known limits: main thread only. A write bound to a record that has no
// VkBuffer at its flush is skipped (there is nothing to bind). Writes of types other than uniform buffers
// and combined image samplers keep the caller's info pointers, which must
// stay valid until the flush.
#pragma once

#include "Engine/vulkan/Buffer.h"

#include <vulkan/vulkan.h>

#include <cstdint>

namespace zel {

struct DeferredDescriptorWrite {
  VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
  // When set, the descriptor's VkBuffer is read from this record at the flush.
  vk::BufferRecord* buffer = nullptr;

  // Stores the handle's record without taking a reference.
  void SetBuffer(const vk::Buffer& handle) { buffer = handle.GetRecord(); }
  void Queue() const;
};

class DescriptorBackend {
public:
  virtual ~DescriptorBackend() = default;
  virtual VkDescriptorSet AllocateDescriptorSet(VkDescriptorSetLayout layout) = 0;
  virtual void UpdateDescriptorSet(const VkWriteDescriptorSet& write) = 0;
  virtual void FreeDescriptorSets(const VkDescriptorSet* sets, uint32_t count) = 0;
};

// Installs the backend; null restores the engine's (vkContext's device and pool).
void SetDescriptorBackend(DescriptorBackend* backend);

// One set from the engine's descriptor pool; null when the allocation fails.
VkDescriptorSet AllocateDescriptorSet(VkDescriptorSetLayout layout);

// Reserves the pooled info storage (start-up passes 500000 for each).
void ReserveDescriptorQueues(uint32_t bufferInfos, uint32_t imageInfos, uint32_t writes);
void QueueDescriptorWrite(const DeferredDescriptorWrite& request);
// Copies the handles; a count of 0 queues nothing.
void QueueDescriptorSetFree(const VkDescriptorSet* sets, uint32_t count);
// Applies the queued writes in order, then the queued frees, and empties the
// queues. A write bound to a buffer record with queued buffer operations is
// held back (with the set frees of this flush) until those operations ran:
// FlushPendingBufferOps resolves it through ResolveHeldDescriptorWrites.
void FlushDescriptorQueues();
void ResolveHeldDescriptorWrites();
// Drops every queued and held write (nothing is applied; queued set frees
// stay). At shutdown the sets and views they name are destroyed before any
// flush could apply them.
void DiscardDescriptorWrites();
// True while a queued or held write may still name a buffer record.
bool DescriptorWritesPending();
size_t QueuedDescriptorWriteCount();
size_t QueuedDescriptorSetFreeCount();

} // namespace zel

// Deferred descriptor writes and set frees.
#include "Engine/vulkan/DeferredDescriptor.h"

#include "Engine/vulkan/VulkanContext.h"

#include <memory>
#include <vector>

namespace zel {
namespace {

class DeviceDescriptorBackend final : public DescriptorBackend {
public:
  VkDescriptorSet AllocateDescriptorSet(VkDescriptorSetLayout layout) override {
    VkDescriptorSetAllocateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    info.descriptorPool = vkContext.descriptorPool;
    info.descriptorSetCount = 1;
    info.pSetLayouts = &layout;
    VkDescriptorSet set = VK_NULL_HANDLE;
    if (vkAllocateDescriptorSets(vkContext.device, &info, &set) != VK_SUCCESS) return VK_NULL_HANDLE;
    return set;
  }
  void UpdateDescriptorSet(const VkWriteDescriptorSet& write) override {
    vkUpdateDescriptorSets(vkContext.device, 1, &write, 0, nullptr);
  }
  void FreeDescriptorSets(const VkDescriptorSet* sets, uint32_t count) override {
    vkFreeDescriptorSets(vkContext.device, vkContext.descriptorPool, count, sets);
  }
};

DeviceDescriptorBackend deviceBackend;
DescriptorBackend* backend = &deviceBackend;

struct QueuedWrite {
  bool bufferInfosOnHeap = false;
  bool imageInfosOnHeap = false;
  DeferredDescriptorWrite request;
};

struct QueuedFree {
  std::unique_ptr<VkDescriptorSet[]> sets;
  uint32_t count = 0;
};

// A write whose buffer had operations queued: resolved after the buffer
// flush, with its infos copied so the pooled lists can be reused.
struct HeldWrite {
  VkWriteDescriptorSet write;
  vk::BufferRecord* record;
  std::vector<VkDescriptorBufferInfo> bufferInfos;
  std::vector<VkDescriptorImageInfo> imageInfos;
};

// Pooled infos are used only below their reserved capacity, so their
// addresses stay fixed until the flush; the rest get heap copies.
struct Queues {
  std::vector<QueuedWrite> writes;
  std::vector<VkDescriptorBufferInfo> bufferInfos;
  std::vector<VkDescriptorImageInfo> imageInfos;
  std::vector<QueuedFree> frees;
  std::vector<HeldWrite> held;
  std::vector<QueuedFree> heldFrees;
};

Queues& State() {
  static auto* queues = new Queues();
  return *queues;
}

template <typename Info>
const Info* StoreInfos(const Info* infos, uint32_t count, std::vector<Info>& pool, bool& onHeap) {
  if (count == 1 && pool.size() < pool.capacity()) {
    pool.push_back(infos[0]);
    return &pool.back();
  }
  auto* copy = new Info[count];
  for (uint32_t i = 0; i < count; ++i) copy[i] = infos[i];
  onHeap = true;
  return copy;
}

// Applies one write; a buffer record's current VkBuffer replaces the first
// buffer info's. A record without a VkBuffer has nothing to bind: skipped.
void Apply(VkWriteDescriptorSet write, const vk::BufferRecord* record) {
  VkDescriptorBufferInfo resolved{};
  if (record != nullptr && write.pBufferInfo != nullptr) {
    if (record->buffer == VK_NULL_HANDLE) return;
    resolved = write.pBufferInfo[0];
    resolved.buffer = record->buffer;
    write.pBufferInfo = &resolved;
  }
  backend->UpdateDescriptorSet(write);
}

void FreeSets(std::vector<QueuedFree>& frees) {
  for (QueuedFree& entry : frees) backend->FreeDescriptorSets(entry.sets.get(), entry.count);
  frees.clear();
}

} // namespace

void SetDescriptorBackend(DescriptorBackend* newBackend) {
  backend = newBackend != nullptr ? newBackend : &deviceBackend;
}

VkDescriptorSet AllocateDescriptorSet(VkDescriptorSetLayout layout) { return backend->AllocateDescriptorSet(layout); }

void ReserveDescriptorQueues(uint32_t bufferInfos, uint32_t imageInfos, uint32_t writes) {
  Queues& q = State();
  // Only while empty: reserving would move pooled infos that writes point at.
  if (!q.bufferInfos.empty() || !q.imageInfos.empty()) return;
  q.bufferInfos.reserve(bufferInfos);
  q.imageInfos.reserve(imageInfos);
  q.writes.reserve(writes);
  q.frees.reserve(50);
}

void DeferredDescriptorWrite::Queue() const { QueueDescriptorWrite(*this); }

void QueueDescriptorWrite(const DeferredDescriptorWrite& request) {
  Queues& q = State();
  QueuedWrite entry{false, false, request};
  VkWriteDescriptorSet& write = entry.request.write;
  const uint32_t count = write.descriptorCount;
  if (write.pBufferInfo != nullptr && write.descriptorType == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER && count > 0)
    write.pBufferInfo = StoreInfos(write.pBufferInfo, count, q.bufferInfos, entry.bufferInfosOnHeap);
  if (write.pImageInfo != nullptr && write.descriptorType == VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER && count > 0)
    write.pImageInfo = StoreInfos(write.pImageInfo, count, q.imageInfos, entry.imageInfosOnHeap);
  q.writes.push_back(entry);
}

void QueueDescriptorSetFree(const VkDescriptorSet* sets, uint32_t count) {
  if (count == 0) return;
  QueuedFree entry{std::make_unique<VkDescriptorSet[]>(count), count};
  for (uint32_t i = 0; i < count; ++i) entry.sets[i] = sets[i];
  State().frees.push_back(std::move(entry));
}

void FlushDescriptorQueues() {
  Queues& q = State();
  for (QueuedWrite& entry : q.writes) {
    const VkWriteDescriptorSet& write = entry.request.write;
    vk::BufferRecord* record = entry.request.buffer;
    if (record != nullptr && record->pendingOps > 0) {
      // Its buffer is written, freed or made again by this flush's buffer
      // operations: bind what they leave, not the VkBuffer of now.
      HeldWrite held{write, record, {}, {}};
      if (write.pBufferInfo != nullptr)
        held.bufferInfos.assign(write.pBufferInfo, write.pBufferInfo + write.descriptorCount);
      if (write.pImageInfo != nullptr)
        held.imageInfos.assign(write.pImageInfo, write.pImageInfo + write.descriptorCount);
      q.held.push_back(std::move(held));
    } else {
      Apply(write, record);
    }
    if (entry.bufferInfosOnHeap) delete[] entry.request.write.pBufferInfo;
    if (entry.imageInfosOnHeap) delete[] entry.request.write.pImageInfo;
  }
  // Sets are freed after every write of this flush, held ones included.
  if (q.held.empty()) FreeSets(q.frees);
  else
    for (QueuedFree& entry : q.frees) q.heldFrees.push_back(std::move(entry));
  q.writes.clear();
  q.bufferInfos.clear();
  q.imageInfos.clear();
  q.frees.clear();
  DeleteRetiredBufferRecords();
}

void ResolveHeldDescriptorWrites() {
  Queues& q = State();
  for (HeldWrite& held : q.held) {
    if (!held.bufferInfos.empty()) held.write.pBufferInfo = held.bufferInfos.data();
    if (!held.imageInfos.empty()) held.write.pImageInfo = held.imageInfos.data();
    Apply(held.write, held.record);
  }
  q.held.clear();
  FreeSets(q.heldFrees);
}

void DiscardDescriptorWrites() {
  Queues& q = State();
  for (QueuedWrite& entry : q.writes) {
    if (entry.bufferInfosOnHeap) delete[] entry.request.write.pBufferInfo;
    if (entry.imageInfosOnHeap) delete[] entry.request.write.pImageInfo;
  }
  q.writes.clear();
  q.bufferInfos.clear();
  q.imageInfos.clear();
  q.held.clear();
  for (QueuedFree& entry : q.heldFrees) q.frees.push_back(std::move(entry));
  q.heldFrees.clear();
}

bool DescriptorWritesPending() { return !State().writes.empty() || !State().held.empty(); }

size_t QueuedDescriptorWriteCount() { return State().writes.size(); }
size_t QueuedDescriptorSetFreeCount() { return State().frees.size(); }

namespace {
// The buffer records ask the queues through these (Buffer.h).
const bool bufferHooksInstalled =
    (bufferDescriptorHooks = {&DescriptorWritesPending, &ResolveHeldDescriptorWrites}, true);
} // namespace

} // namespace zel

// GPU buffer handles, the buffer facade and the pending-operation queue.
#include "Engine/vulkan/Buffer.h"

#include "Engine/core/Log.h"
#include "Engine/core/Zel.h"
#include "Engine/vulkan/BufferMessages.h"
#include "Engine/vulkan/VulkanContext.h"

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zel {
namespace {

// Until the pooled allocator and the staging path exist: each buffer gets its
// own host-visible memory, written through a mapping at the flush (after the
// frames in flight have finished). Without a device it makes nothing.
class DeviceBufferBackend final : public GpuBufferBackend {
public:
  void CreateGpuBuffer(uint32_t size, vk::BufferRecord& record, BufferType type) override {
    const auto kind = static_cast<uint8_t>(type);
    if (kind == 4 || kind > 8) {
      PrintError(messages::bufferUnsupportedType);
      return;
    }
    VkDevice device = vkContext.device;
    if (device == VK_NULL_HANDLE) return;
    static constexpr VkBufferUsageFlags usage[9] = {
        VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
        VK_BUFFER_USAGE_INDEX_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
        VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
        VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
        0,
        VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
        VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
        VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
        VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
    };
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = size;
    info.usage = usage[kind];
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VkBuffer buffer = VK_NULL_HANDLE;
    if (vkCreateBuffer(device, &info, nullptr, &buffer) != VK_SUCCESS) {
      Debug::ShowErrorReport(messages::bufferCreateFailed, messages::bufferReportCaption);
      return;
    }
    VkMemoryRequirements needs;
    vkGetBufferMemoryRequirements(device, buffer, &needs);
    VkMemoryAllocateInfo allocation{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    allocation.allocationSize = needs.size;
    allocation.memoryTypeIndex = FindMemoryType(
        needs.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    VkDeviceMemory memory = VK_NULL_HANDLE;
    if (!AllocateDeviceMemory(device, &allocation, nullptr, &memory)) {
      vkDestroyBuffer(device, buffer, nullptr);
      return;
    }
    vkBindBufferMemory(device, buffer, memory, 0);
    record.buffer = buffer;
    memories[buffer] = memory;
  }

  void ReleaseGpuBuffer(vk::BufferRecord& record) override {
    auto it = memories.find(record.buffer);
    if (it == memories.end()) return;
    vkDestroyBuffer(vkContext.device, record.buffer, nullptr);
    FreeDeviceMemory(vkContext.device, it->second, nullptr);
    memories.erase(it);
  }

  void StageBufferWrite(const PendingBufferOp& op) override {
    auto it = memories.find(op.record->buffer);
    if (it == memories.end()) return;
    void* mapped = nullptr;
    if (vkMapMemory(vkContext.device, it->second, op.offset, op.size, 0, &mapped) != VK_SUCCESS) return;
    std::memcpy(mapped, op.data, op.size);
    vkUnmapMemory(vkContext.device, it->second);
  }

private:
  std::unordered_map<VkBuffer, VkDeviceMemory> memories;
};

DeviceBufferBackend deviceBackend;
GpuBufferBackend* backend = &deviceBackend;

// Never destroyed: handles released during static destruction still queue here.
std::vector<PendingBufferOp>& Queue() {
  static auto* queue = new std::vector<PendingBufferOp>();
  return *queue;
}

void Push(vk::BufferRecord* record, PendingBufferOp op) {
  op.record = record;
  Queue().push_back(op);
}

void ReleaseGpuBuffer(vk::BufferRecord& record) {
  if (backend != nullptr && record.buffer != VK_NULL_HANDLE) backend->ReleaseGpuBuffer(record);
  record.buffer = VK_NULL_HANDLE;
}

void CreateGpuBuffer(uint32_t size, vk::BufferRecord& record, BufferType type) {
  record.allocation.type = static_cast<uint8_t>(type);
  if (backend != nullptr) backend->CreateGpuBuffer(size, record, type);
}

void DestroyBufferRecord(vk::BufferRecord* record) {
  if (!record->IsNull()) ReleaseGpuBuffer(*record);
  delete record;
}

} // namespace

void SetGpuBufferBackend(GpuBufferBackend* newBackend) { backend = newBackend != nullptr ? newBackend : &deviceBackend; }
GpuBufferBackend* GetGpuBufferBackend() { return backend; }

size_t PendingBufferOpCount() { return Queue().size(); }

void FlushPendingBufferOps() {
  // Operations queued while flushing (none today) wait for the next flush.
  std::vector<PendingBufferOp> ops;
  ops.swap(Queue());
  for (const PendingBufferOp& op : ops) {
    switch (op.kind) {
    case PendingBufferOp::Write:
      if (backend != nullptr && op.record->buffer != VK_NULL_HANDLE) backend->StageBufferWrite(op);
      if (op.mustFreeData) delete[] op.data;
      op.record->AddPendingOps(-1);
      break;
    case PendingBufferOp::Free:
      ReleaseGpuBuffer(*op.record);
      op.record->AddPendingOps(-1);
      break;
    case PendingBufferOp::Create:
      CreateGpuBuffer(op.size, *op.record, op.bufferType);
      op.record->AddPendingOps(-1);
      break;
    case PendingBufferOp::DestroyRecord:
      DestroyBufferRecord(op.record);
      break;
    }
  }
}

namespace Graphics {

void CreateBuffer(uint32_t size, vk::Buffer* buffer, BufferType type) {
  Zel::AssertMainThread(messages::createBufferContext);
  if (buffer == nullptr || buffer->GetRecord() == nullptr) FatalError(messages::bufferNullptr);
  if (size == 0) FatalError(messages::bufferSizeZero);
  vk::BufferRecord& record = *buffer->GetRecord();
  if (!record.IsNull()) FatalError(messages::bufferAlreadyCreated);
  if (record.buffer == VK_NULL_HANDLE) {
    CreateGpuBuffer(size, record, type);
  } else {
    // Freed earlier this frame: the flush releases the old buffer first.
    Push(&record, {.kind = PendingBufferOp::Create, .bufferType = type, .size = size});
    record.AddPendingOps(1);
  }
  record.SetNull(false);
  record.size = size;
}

void BufferData(vk::Buffer* buffer, uint32_t offset, uint32_t size, const void* data) {
  Zel::AssertMainThread(messages::bufferDataContext);
  if (buffer == nullptr || buffer->IsNull()) FatalError(messages::bufferNeverCreated);
  vk::BufferRecord& record = *buffer->GetRecord();
  if (static_cast<uint64_t>(offset) + size > record.size)
    FatalError(std::string(messages::bufferTooMuchData) + "\nOffset=" + std::to_string(offset) +
               "  size=" + std::to_string(size) + "  Buffer size=" + std::to_string(record.size));
  if (size == 0) FatalError(messages::bufferDataSizeZero);
  auto* copy = new uint8_t[size];
  std::memcpy(copy, data, size);
  Push(&record, {.kind = PendingBufferOp::Write, .data = copy, .size = size, .offset = offset, .mustFreeData = true});
  record.AddPendingOps(1);
}

void FreeBuffer(vk::Buffer* buffer) {
  Zel::AssertMainThread(messages::freeBufferContext);
  if (buffer == nullptr || buffer->IsNull()) FatalError(messages::bufferAlreadyNull);
  vk::BufferRecord& record = *buffer->GetRecord();
  Push(&record, {.kind = PendingBufferOp::Free});
  record.SetNull(true);
  record.size = 0;
  record.AddPendingOps(1);
}

} // namespace Graphics
} // namespace zel

namespace vk {

Buffer::Buffer() : record(new BufferRecord) {}

Buffer::Buffer(const Buffer& other) : record(other.record) {
  if (record) ++record->referenceCount;
}

Buffer& Buffer::operator=(const Buffer& other) {
  if (record == other.record) return *this;
  ReleaseRecord(false);
  record = other.record;
  if (record) ++record->referenceCount;
  return *this;
}

Buffer::~Buffer() { ReleaseRecord(true); }

void Buffer::Reset() {
  ReleaseRecord(false);
  record = nullptr;
}

void Buffer::ReleaseRecord(bool reportAfterShutdown) {
  if (record == nullptr || --record->referenceCount > 0) return;
  if (reportAfterShutdown && zel::vkContext.applicationClosed) {
    zel::PrintError(zel::messages::bufferForgotten);
    return;
  }
  // A record without a GPU buffer goes at once; otherwise the flush destroys both.
  if (record->buffer != VK_NULL_HANDLE) zel::Push(record, {.kind = zel::PendingBufferOp::DestroyRecord});
  else delete record;
}

uint32_t& Buffer::GetSize() const {
  static uint32_t zero = 0;
  if (record == nullptr) {
    zero = 0;
    return zero;
  }
  return record->size;
}

} // namespace vk

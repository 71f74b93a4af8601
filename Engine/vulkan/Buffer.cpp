// GPU buffer handles, the buffer facade and the pending-operation queue.
#include "Engine/vulkan/Buffer.h"

#include "Engine/core/Log.h"
#include "Engine/core/Zel.h"
#include "Engine/vulkan/detail/Messages.h"
#include "Engine/vulkan/detail/MemoryDevice.h"
#include "Engine/vulkan/Staging.h"
#include "Engine/vulkan/VulkanContext.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zel {

FrameScratchArena frameScratch;

uint8_t* FrameScratchArena::Alloc(uint32_t length, bool& mustFree) {
  if (static_cast<uint64_t>(used) + length < capacity) {
    uint8_t* memory = base.get() + used;
    used += length;
    mustFree = false;
    return memory;
  }
  mustFree = true;
  return new uint8_t[length];
}

void FrameScratchArena::Reset(uint32_t newCapacity) {
  // Not cleared: every allocation is written before it is read, and a
  // frame's writes touch only the pages they use.
  base = newCapacity > 0 ? std::make_unique_for_overwrite<uint8_t[]>(newCapacity) : nullptr;
  capacity = newCapacity;
  used = 0;
}

void FrameScratchArena::Rewind() {
  if (PendingBufferOpCount() == 0) used = 0;
}

namespace {

class PooledBufferBackend final : public GpuBufferBackend {
public:
  void CreateGpuBuffer(uint32_t size, vk::BufferRecord& record, BufferType type) override {
    zel::CreateGpuBuffer(size, &record, type);
  }
  void ReleaseGpuBuffer(vk::BufferRecord& record) override { zel::ReleaseGpuBuffer(&record); }
  void StageBufferWrite(const PendingBufferOp& op) override { zel::StageBufferWrite(op); }
};

PooledBufferBackend pooledBackend;
GpuBufferBackend* backend = &pooledBackend;

// Never destroyed: handles released during static destruction still queue here.
std::vector<PendingBufferOp>& Queue() {
  static auto* queue = new std::vector<PendingBufferOp>();
  return *queue;
}

// Records whose last handle went, kept until no descriptor write can name them.
std::vector<vk::BufferRecord*>& Retired() {
  static auto* retired = new std::vector<vk::BufferRecord*>();
  return *retired;
}

void Push(vk::BufferRecord* record, PendingBufferOp op) {
  op.record = record;
  Queue().push_back(op);
}

void Release(vk::BufferRecord& record) {
  if (record.buffer != VK_NULL_HANDLE) backend->ReleaseGpuBuffer(record);
  record.buffer = VK_NULL_HANDLE;
}

void Create(uint32_t size, vk::BufferRecord& record, BufferType type) {
  record.allocation = GpuAllocation::Empty(type);
  backend->CreateGpuBuffer(size, record, type);
}

void DestroyBufferRecord(vk::BufferRecord* record) {
  Release(*record);
  Retired().push_back(record);
}

} // namespace

void SetGpuBufferBackend(GpuBufferBackend* newBackend) {
  backend = newBackend != nullptr ? newBackend : &pooledBackend;
}
GpuBufferBackend* GetGpuBufferBackend() { return backend; }

void CreateGpuBuffer(uint32_t size, vk::BufferRecord* record, BufferType type) {
  if (!IsBufferKind(type)) {
    PrintError(messages::vulkan::bufferUnsupportedType);
    return;
  }
  record->allocation = GpuAllocator::Allocate(size, type, 0);
  if (record->allocation.IsEmpty()) return; // too big, or no pools
  VkBuffer buffer = VK_NULL_HANDLE;
  if (!MemoryDevice().CreateBuffer(size, BufferUsageOf(type), &buffer)) {
    Debug::ShowErrorReport(messages::vulkan::bufferCreateFailed, messages::vulkan::bufferReportCaption);
    // The units go back at once: nothing was bound to them.
    GpuAllocator::BlockOf(record->allocation).MarkFree(record->allocation.firstUnit, record->allocation.unitCount);
    record->allocation = GpuAllocation::Empty(type);
    return;
  }
  const GpuMemoryBlock& block = GpuAllocator::BlockOf(record->allocation);
  MemoryDevice().BindBufferMemory(buffer, block.memory,
                                  static_cast<VkDeviceSize>(record->allocation.firstUnit) * block.unitSize);
  record->buffer = buffer;
}

void ReleaseGpuBuffer(vk::BufferRecord* record) {
  if (!IsBufferKind(record->allocation.type)) {
    PrintError(messages::vulkan::releaseUnsupportedType);
    return;
  }
  if (record->buffer == VK_NULL_HANDLE) return;
  if (!record->allocation.IsEmpty())
    GpuAllocator::BlockOf(record->allocation).MarkFree(record->allocation.firstUnit, record->allocation.unitCount);
  CancelStagedCopies(record);
  MemoryDevice().DestroyBuffer(record->buffer);
  record->buffer = VK_NULL_HANDLE;
}

size_t PendingBufferOpCount() { return Queue().size(); }

BufferDescriptorHooks bufferDescriptorHooks;

namespace {
bool DescriptorWritesMayNameRecords() {
  return bufferDescriptorHooks.writesPending != nullptr && bufferDescriptorHooks.writesPending();
}
} // namespace

void DeleteRetiredBufferRecords() {
  if (DescriptorWritesMayNameRecords()) return;
  for (vk::BufferRecord* record : Retired())
    delete record;
  Retired().clear();
}

void FlushPendingBufferOps() {
  std::vector<PendingBufferOp> ops;
  ops.swap(Queue());
  for (const PendingBufferOp& op : ops) {
    switch (op.kind) {
    case PendingBufferOp::Write:
      if (op.record->buffer != VK_NULL_HANDLE) backend->StageBufferWrite(op);
      if (op.mustFreeData) delete[] op.data;
      op.record->AddPendingOps(-1);
      break;
    case PendingBufferOp::Free:
      Release(*op.record);
      op.record->AddPendingOps(-1);
      break;
    case PendingBufferOp::Create:
      Create(op.size, *op.record, op.bufferType);
      op.record->AddPendingOps(-1);
      break;
    case PendingBufferOp::DestroyRecord:
      DestroyBufferRecord(op.record);
      break;
    }
  }
  if (bufferDescriptorHooks.resolveHeldWrites != nullptr) bufferDescriptorHooks.resolveHeldWrites();
  DeleteRetiredBufferRecords();
  // Every write was copied into the staging image: the arena's bytes are free for the next frame.
  frameScratch.Rewind();
}

namespace Graphics {

void CreateBuffer(uint32_t size, vk::Buffer* buffer, BufferType type) {
  Zel::AssertMainThread(messages::vulkan::createBufferContext);
  if (buffer == nullptr || buffer->GetRecord() == nullptr) FatalError(messages::vulkan::bufferNullptr);
  if (size == 0) FatalError(messages::vulkan::bufferSizeZero);
  vk::BufferRecord& record = *buffer->GetRecord();
  if (!record.IsNull()) FatalError(messages::vulkan::bufferAlreadyCreated);
  if (record.buffer == VK_NULL_HANDLE && record.pendingOps == 0) {
    Create(size, record, type);
  } else {
    // Freed earlier this frame: the flush releases the old buffer (if any) first.
    Push(&record, {.kind = PendingBufferOp::Create, .bufferType = type, .size = size});
    record.AddPendingOps(1);
  }
  record.SetNull(false);
  record.size = size;
}

void BufferData(vk::Buffer* buffer, uint32_t offset, uint32_t size, const void* data) {
  Zel::AssertMainThread(messages::vulkan::bufferDataContext);
  if (buffer == nullptr || buffer->IsNull()) FatalError(messages::vulkan::bufferNeverCreated);
  vk::BufferRecord& record = *buffer->GetRecord();
  if (static_cast<uint64_t>(offset) + size > record.size)
    FatalError(std::string(messages::vulkan::bufferTooMuchData) + "\nOffset=" + std::to_string(offset) +
               "  size=" + std::to_string(size) + "  Buffer size=" + std::to_string(record.size));
  if (size == 0) FatalError(messages::vulkan::bufferDataSizeZero);
  bool mustFree = false;
  uint8_t* copy = frameScratch.Alloc(size, mustFree);
  std::memcpy(copy, data, size);
  Push(&record,
       {.kind = PendingBufferOp::Write, .data = copy, .size = size, .offset = offset, .mustFreeData = mustFree});
  record.AddPendingOps(1);
}

void FreeBuffer(vk::Buffer* buffer) {
  Zel::AssertMainThread(messages::vulkan::freeBufferContext);
  if (buffer == nullptr || buffer->IsNull()) FatalError(messages::vulkan::bufferAlreadyNull);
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
    zel::PrintError(zel::messages::vulkan::bufferForgotten);
    return;
  }
  // Only a record nothing refers to any more goes at once: queued operations
  // and descriptor writes may still name it, and the flush must find it.
  if (record->buffer == VK_NULL_HANDLE && record->pendingOps == 0 && !zel::DescriptorWritesMayNameRecords())
    delete record;
  else
    zel::Push(record, {.kind = zel::PendingBufferOp::DestroyRecord});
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

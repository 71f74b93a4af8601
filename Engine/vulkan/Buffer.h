// GPU buffers: the reference-counted handle vk::Buffer over a shared
// vk::BufferRecord, and the graphics facade's CreateBuffer, BufferData and
// FreeBuffer. Nothing touches the GPU while frames may be in flight, except
// that a buffer that never had a VkBuffer is created at once: writes, frees,
// re-creations and record destructions are queued as pending operations and
// applied in call order by FlushPendingBufferOps, once per frame after the
// frames in flight have finished, and once more at shutdown.
//
// Each buffer is a VkBuffer bound to units of a memory pool (Memory.h);
// written bytes are copied into the frame scratch arena and reach the GPU
// through the staging copy (Staging.h). A record without a VkBuffer (never
// made, released, or its creation failed) has no GPU side: writes to it are
// dropped and freeing it releases nothing. A record whose last handle went
// is kept until the descriptor writes that may name it are resolved.
//
// The GPU side goes through a GpuBufferBackend; the engine's own is the
// pooled one above (which makes nothing before the pools exist). Tests may
// install a recording backend.
//
// Known limits: main thread only (the facade checks it); reference counts are
// plain integers.
#pragma once

#include "Engine/vulkan/Memory.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>

namespace vk {

struct BufferRecord {
  static constexpr uint8_t nullFlag = 1;

  uint8_t flags = nullFlag; // bit 0: not created from the user's point of view
  int32_t referenceCount = 1;
  zel::GpuAllocation allocation;
  uint32_t size = 0;
  VkBuffer buffer = VK_NULL_HANDLE; // null while the record has no GPU buffer
  uint16_t pendingOps = 0;          // queued operations the flush has not processed

  bool IsNull() const { return (flags & nullFlag) != 0; }
  void SetNull(bool isNull) { flags = isNull ? (flags | nullFlag) : (flags & ~nullFlag); }
  void AddPendingOps(int delta) { pendingOps = static_cast<uint16_t>(pendingOps + delta); }
};

// Handle of a shared record. Releasing the last handle of a record that holds
// a VkBuffer queues its destruction; after graphics shutdown
// (vkContext.applicationClosed) it reports the forgotten buffer instead.
class Buffer {
public:
  // A fresh record: null, count 1, no VkBuffer.
  Buffer();
  Buffer(const Buffer& other);
  Buffer& operator=(const Buffer& other);
  ~Buffer();

  // Drops this handle's reference and leaves the handle empty; give it a
  // record again (assign a new Buffer) before creating through it.
  void Reset();

  bool IsNull() const { return record == nullptr || record->IsNull(); }
  bool operator==(std::nullptr_t) const { return IsNull(); }
  bool operator!=(std::nullptr_t) const { return !IsNull(); }
  bool operator==(const Buffer& other) const { return record == other.record; }
  bool operator!=(const Buffer& other) const { return record != other.record; }

  // The record's size in bytes; a shared zero for an empty handle.
  uint32_t& GetSize() const;
  BufferRecord* GetRecord() const { return record; }

private:
  void ReleaseRecord(bool reportAfterShutdown);

  BufferRecord* record;
};

} // namespace vk

namespace zel {

// One queued buffer operation. The record pointer is not a counted reference.
struct PendingBufferOp {
  enum Kind : uint8_t { Write = 0, Free = 1, Create = 2, DestroyRecord = 3 };

  vk::BufferRecord* record = nullptr;
  uint8_t kind = Write;
  BufferType bufferType = BufferType::Vertex;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t offset = 0;
  bool mustFreeData = false;
};

// Bump arena of the frame's written bytes: memory lives until the buffer
// flush has staged every queued write, which rewinds it. Beyond its capacity (and before
// the pools exist) each write gets its own heap block.
struct FrameScratchArena {
  std::unique_ptr<uint8_t[]> base;
  uint32_t capacity = 0;
  uint32_t used = 0;

  uint8_t* Alloc(uint32_t length, bool& mustFree);
  // Allocates a fresh arena of that capacity (0 releases it).
  void Reset(uint32_t newCapacity);
  // Starts the next frame; refused while queued writes still point into the arena.
  void Rewind();
};
extern FrameScratchArena frameScratch;

// The GPU side of the buffer operations.
class GpuBufferBackend {
public:
  virtual ~GpuBufferBackend() = default;
  // Makes the record's VkBuffer (and its memory) of the given size and type.
  virtual void CreateGpuBuffer(uint32_t size, vk::BufferRecord& record, BufferType type) = 0;
  // (A failed creation leaves record.buffer null: nothing is then written or released.)
  // Releases the record's VkBuffer and memory; the record stays.
  virtual void ReleaseGpuBuffer(vk::BufferRecord& record) = 0;
  // Copies a write's bytes into the record's GPU buffer.
  virtual void StageBufferWrite(const PendingBufferOp& op) = 0;
};

// Installs the backend; null restores the engine's.
void SetGpuBufferBackend(GpuBufferBackend* backend);
GpuBufferBackend* GetGpuBufferBackend();

// The pooled GPU side: units from the pools, a VkBuffer bound to them; the
// release returns the units and cancels staged copies into the buffer.
void CreateGpuBuffer(uint32_t size, vk::BufferRecord* record, BufferType type);
void ReleaseGpuBuffer(vk::BufferRecord* record);

// Applies every queued operation in call order and empties the queue; then
// resolves the descriptor writes held back for buffers that had operations
// queued (DeferredDescriptor.h, through bufferDescriptorHooks). The caller has begun the transfer command buffer.
void FlushPendingBufferOps();
// Number of queued operations (diagnostics and tests).
size_t PendingBufferOpCount();
// Deletes the records whose last handle went once no descriptor write is queued.
void DeleteRetiredBufferRecords();

// The descriptor queues' side of buffer records (DeferredDescriptor.cpp fills
// it in at static initialisation; a null entry stands for no queued writes):
// whether a queued or held descriptor write may still name a record, and the
// step that applies the writes held back until their records' operations ran.
struct BufferDescriptorHooks {
  bool (*writesPending)() = nullptr;
  void (*resolveHeldWrites)() = nullptr;
};
extern BufferDescriptorHooks bufferDescriptorHooks;

namespace Graphics {
// Fatal errors: null handle, size 0, already created.
void CreateBuffer(uint32_t size, vk::Buffer* buffer, BufferType type);
// Copies the bytes now and queues the write. Fatal errors: never created, too much data, size 0.
void BufferData(vk::Buffer* buffer, uint32_t offset, uint32_t size, const void* data);
// Marks the handle's buffer null with size 0 and queues the release. Fatal error: already null.
void FreeBuffer(vk::Buffer* buffer);

inline void CreateBuffer(uint32_t size, vk::Buffer& buffer, BufferType type) { CreateBuffer(size, &buffer, type); }
inline void BufferData(vk::Buffer& buffer, uint32_t offset, uint32_t size, const void* data) {
  BufferData(&buffer, offset, size, data);
}
inline void FreeBuffer(vk::Buffer& buffer) { FreeBuffer(&buffer); }
} // namespace Graphics

} // namespace zel

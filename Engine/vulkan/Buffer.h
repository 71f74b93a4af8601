// GPU buffers: the reference-counted handle vk::Buffer over a shared
// vk::BufferRecord, and the graphics facade's CreateBuffer, BufferData and
// FreeBuffer. Nothing touches the GPU while frames may be in flight, except
// that a buffer that never had a VkBuffer is created at once: writes, frees,
// re-creations and record destructions are queued as pending operations and
// applied in call order by FlushPendingBufferOps, once per frame after the
// frames in flight have finished, and once more at shutdown.
//
// The GPU side of those operations (making, releasing and filling VkBuffers)
// goes through a GpuBufferBackend. The engine's own gives every buffer its
// own host-visible memory (the pooled allocator and the staging copy replace
// it); without a device it makes nothing. Tests install a recording backend.
//
// Known limits: main thread only (the facade checks it); reference counts are
// plain integers. Written bytes are copied into their own heap block; the
// frame scratch arena of the memory pools is not used yet.
#pragma once

#include "Engine/vulkan/Memory.h"

#include <vulkan/vulkan.h>

#include <cstdint>

namespace zel {

// Kind of a GPU buffer: one memory pool and one Vulkan usage each.
enum class BufferType : uint8_t {
  Vertex = 0,
  Index = 1,
  UniformHost = 2,
  Uniform = 3,
  ImageMemory = 4, // memory of pooled images, not a buffer kind
  Storage = 5,
  StorageCopySrc = 6,
  UniformHostCopySrc = 7,
  UniformCopySrc = 8,
};

} // namespace zel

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

// Applies every queued operation in call order and empties the queue.
void FlushPendingBufferOps();
// Number of queued operations (diagnostics and tests).
size_t PendingBufferOpCount();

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

// Upload staging: every byte that reaches a GPU buffer or texture passes
// through one host-visible staging buffer of S bytes, but for runs of zeros
// in buffer writes. Buffer writes are staged into a CPU image of it while the
// pending buffer operations are flushed and sent once per frame by
// SubmitStaging (one map, one memcpy, one buffer copy per piece); a write
// larger than the free space is split over early, waited-for submits. A run
// of at least zeroFillMinimum zero bytes of a write (from and to 4-byte
// boundaries of the buffer) is not staged: the device fills it with zeros
// (one fill per run, in order with the copies), so those bytes touch neither
// the CPU image nor the staging memory. The uniform slots' initial contents
// are mostly such runs. Texture pixels are queued with
// QueueTextureUpload and pushed, after the buffer submit, through the
// staging buffer into their image (pixels larger than the staging buffer
// are gathered, chunk by chunk, in a 32 MiB device-local texture staging
// buffer first), transitioned for sampling and given their mipmaps.
//
// The transfer semaphore orders the frame's copies before its rendering.
// Whether a signal is pending is tracked here: a submit waits on it only when
// one is (and signals it again), and the frame's first render submission
// takes it with TakeTransferSignal (or ConsumeTransferSignal when nothing is
// rendered), so it is never waited on unsignalled nor signalled twice.
//
// Known limits: main thread only. Texture uploads are fully synchronous
// (fence waits, device idle, queue idle for mipmaps) and need the real
// device; a texture's pixels must fit the texture staging buffer.
#pragma once

#include "Engine/vulkan/Buffer.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>

namespace zel {

class Texture;

struct StagedCopy {
  vk::BufferRecord* record = nullptr; // not counted
  uint64_t destinationOffset = 0;
  uint64_t sourceOffset = 0;
  uint64_t size = 0;
  bool cancelled = false; // the buffer was released before the submit
  bool zeros = false;     // a fill with zeros: no source bytes
};

// The shortest run of zero bytes in a buffer write that is filled on the device instead of staged.
constexpr uint64_t zeroFillMinimum = 256;

struct TextureUpload {
  std::unique_ptr<uint8_t[]> data;
  uint64_t size = 0;
  uint64_t blockBytes = 0; // the length of data's block, at least size
  bool mustFreeData = true;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t mipLevels = 1;
  Texture* owner = nullptr;
  bool cancelled = false; // set by the owner when it uploads again or goes before the upload
  uint64_t uploadedBytes = 0;
  VkImage image = VK_NULL_HANDLE;
};

// Created and released by the memory pools' Init and Shutdown.
void InitStagingBuffer(uint32_t size);
void InitTextureStaging(uint32_t size);
void ShutdownStaging();

// Called by FlushPendingBufferOps for each write. Fatal for ImageMemory and unknown kinds.
void StageBufferWrite(const PendingBufferOp& op);
// begun: the transfer command buffer is recording; wait: wait for the submit
// and begin recording again; signal: the submit signals the transfer semaphore.
void SubmitStaging(bool begun, bool wait, bool signal);
// Marks the not yet submitted copies into the record cancelled.
void CancelStagedCopies(const vk::BufferRecord* record);

// Copies the pixels and queues their upload; the record keeps its address
// until it is processed, so the owner may keep it and cancel it. The copy
// goes into the block the last processed upload left (up to 8 MiB) when it
// fits, so that same-sized uploads in a row allocate nothing.
TextureUpload* QueueTextureUpload(uint32_t width, uint32_t height, const void* pixels, uint64_t byteCount,
                                  bool toUploadQueue, VkImage image, VkDeviceMemory memory, Texture* owner,
                                  uint32_t mipLevels, bool unused = false);
// The same, taking the caller's block of at least byteCount bytes instead of
// copying it (for pixels the caller would free right after queueing).
TextureUpload* QueueTextureUpload(uint32_t width, uint32_t height, std::unique_ptr<uint8_t[]> pixels,
                                  uint64_t byteCount, VkImage image, Texture* owner, uint32_t mipLevels);
void ProcessTextureUploads();
void GenerateMipmaps(VkImage image, int32_t width, int32_t height, uint32_t mipLevels);
// Images of at most this many pixels get their mip levels made on the CPU and
// copied in with the pixels, not blitted: the first blit makes a software
// device build its blit code, which costs more than the levels of a small
// image take to compute.
constexpr uint64_t cpuMipmapPixelLimit = 256 * 256;
// Levels 1 .. levels - 1 of an RGBA8 image whose level 0 (width x height) is
// `pixels`, each made from the one before as GenerateMipmaps's linear blit
// makes it (each side halved, never below 1, sampled at the texel centres
// with clamped edges), written one after another into `out`; returns the
// bytes written.
uint64_t MakeMipLevels(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t levels, uint8_t* out);
// The bytes of an RGBA8 mip chain of `levels` levels from width x height.
uint64_t MipChainBytes(uint32_t width, uint32_t height, uint32_t levels);
// Told when an owner's queued upload went through (the texture clears its link).
void SetTextureUploadDoneHook(void (*hook)(Texture* owner));

// The transfer semaphore's pending signal: true (and cleared) when the
// caller's submission must wait on vkContext.transferSemaphore.
bool TakeTransferSignal();
// An empty submission that waits on a pending signal (a frame with nothing rendered).
void ConsumeTransferSignal();
bool TransferSignalPending();

// State, for the per-frame renderer and tests.
uint32_t StagingSize();
uint64_t StagedBytes();
size_t StagedCopyCount();
const StagedCopy& StagedCopyAt(size_t index);
bool StagingSubmitted();
size_t QueuedTextureUploadCount();
VkBuffer StagingBuffer();

} // namespace zel

// Upload staging and texture uploads (see Staging.h).
#include "Engine/vulkan/Staging.h"

#include "Engine/core/Log.h"
#include "Engine/vulkan/detail/Messages.h"
#include "Engine/vulkan/CommandBuffers.h"
#include "Engine/vulkan/Image.h"
#include "Engine/vulkan/detail/MemoryDevice.h"
#include "Engine/vulkan/VulkanContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

namespace zel {
namespace {

struct StagingState {
  uint32_t size = 0;
  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  std::unique_ptr<uint8_t[]> cpuCopy;
  uint64_t stagedBytes = 0;
  std::vector<StagedCopy> copies;
  bool submitted = false;
  bool signalPending = false;

  uint32_t textureSize = 0;
  VkBuffer textureBuffer = VK_NULL_HANDLE;
  VkDeviceMemory textureMemory = VK_NULL_HANDLE;
  uint32_t textureFill = 0;
  std::deque<std::unique_ptr<TextureUpload>> uploads;
  void (*uploadDone)(Texture*) = nullptr;
  // A processed upload's pixel block, kept for the next upload that fits it.
  std::unique_ptr<uint8_t[]> keptBlock;
  uint64_t keptBlockBytes = 0;
};

StagingState& State() {
  static auto* state = new StagingState();
  return *state;
}

// Pixel blocks up to this size are kept between uploads (a 1400 x 800 room
// screen takes 4.5 MB): a texture replaced every few frames then copies into
// memory already touched instead of faulting in a fresh block each time.
constexpr uint64_t keptUploadBlockLimit = uint64_t(8) << 20;

// A block for an upload's pixel copy: the kept one when it fits and the copy
// fills at least half of it (small images queued beside a large one leave it
// to the large one), else a new one, not cleared (the copy fills it).
std::unique_ptr<uint8_t[]> TakeUploadBlock(uint64_t bytes, uint64_t& blockBytes) {
  StagingState& s = State();
  if (s.keptBlock && s.keptBlockBytes >= bytes && bytes >= s.keptBlockBytes / 2) {
    blockBytes = s.keptBlockBytes;
    s.keptBlockBytes = 0;
    return std::move(s.keptBlock);
  }
  blockBytes = bytes;
  return std::unique_ptr<uint8_t[]>(new uint8_t[bytes]);
}

void KeepUploadBlock(TextureUpload& upload) {
  StagingState& s = State();
  if (!upload.data || upload.blockBytes > keptUploadBlockLimit || upload.blockBytes <= s.keptBlockBytes) return;
  s.keptBlock = std::move(upload.data);
  s.keptBlockBytes = upload.blockBytes;
}

void MakeStagingBuffer(uint32_t size, VkBufferUsageFlags usage, VkMemoryPropertyFlags properties, VkBuffer& buffer,
                    VkDeviceMemory& memory) {
  Graphics::AddVramInUse(size);
  if (!MemoryDevice().CreateBuffer(size, usage, &buffer)) return;
  AllocateBufferMemory(&buffer, &memory, properties);
  MemoryDevice().BindBufferMemory(buffer, memory, 0);
}

void DestroyStagingBuffer(uint32_t size, VkBuffer& buffer, VkDeviceMemory& memory) {
  if (buffer != VK_NULL_HANDLE) MemoryDevice().DestroyBuffer(buffer);
  if (memory != VK_NULL_HANDLE) FreeDeviceMemory(vkContext.device, memory, nullptr);
  Graphics::AddVramInUse(-static_cast<int64_t>(size));
  buffer = VK_NULL_HANDLE;
  memory = VK_NULL_HANDLE;
}

// Submits the transfer command buffer, waiting on a pending signal first when it signals again.
void SubmitTransfer(bool signal) {
  StagingState& s = State();
  const bool wait = signal && s.signalPending;
  MemoryDevice().SubmitTransfer(wait, signal);
  if (signal) s.signalPending = true;
}

// One level of a linear blit to half size: source (sw, sh) to (dw, dh).
void HalveLevel(const uint8_t* source, uint32_t sw, uint32_t sh, uint8_t* out, uint32_t dw, uint32_t dh) {
  struct Tap {
    uint32_t first, second;
    float weight; // of the second
  };
  // The two source texels around a destination texel's centre and the weight
  // of the second, along one axis.
  auto taps = [](uint32_t from, uint32_t destination) {
    std::vector<Tap> result(destination);
    const double scale = double(from) / double(destination);
    for (uint32_t i = 0; i < destination; ++i) {
      const double at = (double(i) + 0.5) * scale - 0.5;
      const double below = std::floor(at);
      const auto clamp = [from](double t) { return static_cast<uint32_t>(std::clamp(t, 0.0, double(from - 1))); };
      result[i] = {clamp(below), clamp(below + 1), static_cast<float>(at - below)};
    }
    return result;
  };
  const std::vector<Tap> across = taps(sw, dw);
  const std::vector<Tap> down = taps(sh, dh);
  for (uint32_t y = 0; y < dh; ++y) {
    const uint8_t* top = source + size_t{down[y].first} * sw * 4;
    const uint8_t* bottom = source + size_t{down[y].second} * sw * 4;
    const float wy = down[y].weight;
    for (uint32_t x = 0; x < dw; ++x) {
      const size_t left = size_t{across[x].first} * 4, right = size_t{across[x].second} * 4;
      const float wx = across[x].weight;
      for (size_t c = 0; c < 4; ++c) {
        const float upper = float(top[left + c]) * (1 - wx) + float(top[right + c]) * wx;
        const float lower = float(bottom[left + c]) * (1 - wx) + float(bottom[right + c]) * wx;
        const float value = upper * (1 - wy) + lower * wy;
        out[(size_t{y} * dw + x) * 4 + c] = static_cast<uint8_t>(std::clamp(std::floor(value + 0.5f), 0.0f, 255.0f));
      }
    }
  }
}

// `bytes` bytes into the staging buffer once the device no longer reads it.
void StageWhenIdle(const uint8_t* data, uint64_t bytes) {
  StagingState& s = State();
  s.stagedBytes = 0;
  MemoryDevice().WaitTransferFence();
  vkDeviceWaitIdle(vkContext.device);
  MemoryDevice().WriteMemory(s.memory, data, bytes);
}

void UploadWithLevels(TextureUpload& upload) {
  StagingState& s = State();
  const uint64_t bytes = MipChainBytes(upload.width, upload.height, upload.mipLevels);
  auto chain = std::make_unique_for_overwrite<uint8_t[]>(bytes);
  std::memcpy(chain.get(), upload.data.get(), upload.size);
  MakeMipLevels(upload.data.get(), upload.width, upload.height, upload.mipLevels, chain.get() + upload.size);
  StageWhenIdle(chain.get(), bytes);
  upload.uploadedBytes = upload.size;

  VkCommandBuffer commands = vkContext.transferCommandBuffer;
  MemoryDevice().BeginTransfer();
  TransitionImageLayout(upload.image, VK_IMAGE_ASPECT_COLOR_BIT, commands, VK_IMAGE_LAYOUT_UNDEFINED,
                        VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, upload.mipLevels);
  std::vector<VkBufferImageCopy> copies(upload.mipLevels);
  uint32_t w = upload.width, h = upload.height;
  VkDeviceSize offset = 0;
  for (uint32_t level = 0; level < upload.mipLevels; ++level) {
    VkBufferImageCopy& copy = copies[level];
    copy.bufferOffset = offset;
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, 0, 1};
    copy.imageExtent = {w, h, 1};
    offset += VkDeviceSize{w} * h * 4;
    w = std::max(w / 2, 1u);
    h = std::max(h / 2, 1u);
  }
  vkCmdCopyBufferToImage(commands, s.buffer, upload.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                         static_cast<uint32_t>(copies.size()), copies.data());
  TransitionImageLayout(upload.image, VK_IMAGE_ASPECT_COLOR_BIT, commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                        VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, upload.mipLevels);
  MemoryDevice().EndTransfer();
  SubmitTransfer(true);
}

void UploadTexture(TextureUpload& upload) {
  StagingState& s = State();
  VkCommandBuffer commands = vkContext.transferCommandBuffer;
  // Pixels that fit the staging buffer go from it straight into the image:
  // the texture staging buffer would only add a copy of every byte (and, on
  // a device whose memory is the host's, fault in its pages on first use).
  const bool direct = upload.size <= s.size;
  // Small images take their levels along with the pixels (see cpuMipmapPixelLimit).
  const bool cpuLevels = upload.mipLevels > 1 && uint64_t{upload.width} * upload.height <= cpuMipmapPixelLimit &&
                         upload.size == uint64_t{upload.width} * upload.height * 4 &&
                         MipChainBytes(upload.width, upload.height, upload.mipLevels) <= s.size;
  if (cpuLevels) {
    UploadWithLevels(upload);
    return;
  }
  // The next `bytes` pixels into the (idle) staging buffer.
  auto stage = [&](uint64_t bytes) { StageWhenIdle(upload.data.get() + upload.uploadedBytes, bytes); };
  while (!direct && upload.uploadedBytes < upload.size) {
    const uint64_t chunk = std::min<uint64_t>(s.size, upload.size - upload.uploadedBytes);
    stage(chunk);
    MemoryDevice().BeginTransfer();
    if (s.textureFill + chunk > s.textureSize) FatalError(messages::vulkan::textureTooBig);
    const VkBufferCopy region{0, s.textureFill, chunk};
    vkCmdCopyBuffer(commands, s.buffer, s.textureBuffer, 1, &region);
    MemoryDevice().EndTransfer();
    SubmitTransfer(true);
    upload.uploadedBytes += chunk;
    s.textureFill += static_cast<uint32_t>(chunk);
  }
  if (direct) {
    stage(upload.size);
    upload.uploadedBytes = upload.size;
  } else {
    MemoryDevice().WaitTransferFence();
  }
  MemoryDevice().BeginTransfer();
  TransitionImageLayout(upload.image, VK_IMAGE_ASPECT_COLOR_BIT, commands, VK_IMAGE_LAYOUT_UNDEFINED,
                        VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, upload.mipLevels);
  VkBufferImageCopy copy{};
  copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  copy.imageExtent = {upload.width, upload.height, 1};
  vkCmdCopyBufferToImage(commands, direct ? s.buffer : s.textureBuffer, upload.image,
                         VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
  if (upload.mipLevels < 2)
    TransitionImageLayout(upload.image, VK_IMAGE_ASPECT_COLOR_BIT, commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                          VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, upload.mipLevels);
  MemoryDevice().EndTransfer();
  SubmitTransfer(true);
  GenerateMipmaps(upload.image, static_cast<int32_t>(upload.width), static_cast<int32_t>(upload.height),
                  upload.mipLevels);
}

} // namespace

void InitStagingBuffer(uint32_t size) {
  StagingState& s = State();
  s.size = size;
  // Not cleared: only staged bytes are read back, and clearing would touch
  // every page of it before the first frame.
  s.cpuCopy = std::make_unique_for_overwrite<uint8_t[]>(size);
  s.copies.reserve(10000);
  s.stagedBytes = 0;
  MakeStagingBuffer(size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                 VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, s.buffer, s.memory);
  s.uploads.clear();
}

void InitTextureStaging(uint32_t size) {
  StagingState& s = State();
  s.textureSize = size;
  MakeStagingBuffer(size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                 VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, s.textureBuffer, s.textureMemory);
}

void ShutdownStaging() {
  StagingState& s = State();
  DestroyStagingBuffer(s.size, s.buffer, s.memory);
  DestroyStagingBuffer(s.textureSize, s.textureBuffer, s.textureMemory);
  s.cpuCopy.reset();
  s.copies.clear();
  s.uploads.clear();
  s.keptBlock.reset();
  s.keptBlockBytes = 0;
  s.stagedBytes = 0;
  s.size = s.textureSize = 0;
  s.submitted = s.signalPending = false;
}

namespace {

// Bytes [from, from + count) of the write into the CPU image, as copies of
// what fits, submitting early whenever the staging buffer is full.
void StageBytes(const PendingBufferOp& op, uint64_t from, uint64_t count) {
  StagingState& s = State();
  uint64_t remaining = count;
  uint64_t position = from;
  while (remaining > 0) {
    const uint64_t chunk = s.stagedBytes + remaining <= s.size ? remaining : s.size - s.stagedBytes;
    if (chunk > 0) {
      std::memcpy(s.cpuCopy.get() + s.stagedBytes, op.data + position, chunk);
      s.copies.push_back({op.record, op.offset + position, s.stagedBytes, chunk, false});
      position += chunk;
      remaining -= chunk;
      s.stagedBytes += chunk;
    }
    if (s.stagedBytes == s.size) SubmitStaging(true, true, false);
  }
}

// The first byte at or after `from` that is not zero (end when none is);
// eight bytes at a time where it can.
uint64_t SkipZeros(const uint8_t* data, uint64_t from, uint64_t end) {
  uint64_t at = from;
  for (; at + 8 <= end; at += 8) {
    uint64_t word;
    std::memcpy(&word, data + at, 8);
    if (word != 0) break;
  }
  while (at < end && data[at] == 0) ++at;
  return at;
}

// The first zero byte at or after `from` (end when none is).
uint64_t SkipNonZeros(const uint8_t* data, uint64_t from, uint64_t end) {
  const void* zero = std::memchr(data + from, 0, end - from);
  return zero ? static_cast<uint64_t>(static_cast<const uint8_t*>(zero) - data) : end;
}

} // namespace

void StageBufferWrite(const PendingBufferOp& op) {
  if (!IsBufferKind(op.record->allocation.type)) FatalError(messages::vulkan::improperStagingType);
  StagingState& s = State();
  if (s.size == 0) return; // no staging buffer: nothing reaches the GPU
  const uint64_t size = op.size;
  uint64_t staged = 0; // the write's bytes before this are staged or filled
  uint64_t at = 0;
  while (size - at >= zeroFillMinimum) {
    const uint64_t zerosFrom = SkipNonZeros(op.data, at, size);
    const uint64_t zerosTo = SkipZeros(op.data, zerosFrom, size);
    // The run's part between 4-byte boundaries of the destination buffer.
    const uint64_t first = (op.offset + zerosFrom + 3) / 4 * 4;
    const uint64_t last = (op.offset + zerosTo) / 4 * 4;
    if (last >= first + zeroFillMinimum) {
      StageBytes(op, staged, first - op.offset - staged);
      s.copies.push_back({op.record, first, 0, last - first, false, true});
      staged = last - op.offset;
    }
    at = zerosTo;
  }
  StageBytes(op, staged, size - staged);
}

void SubmitStaging(bool begun, bool wait, bool signal) {
  StagingState& s = State();
  GpuMemoryDevice& device = MemoryDevice();
  if (s.stagedBytes == 0 && s.copies.empty()) {
    if (begun && !wait) device.EndTransfer();
    if (!begun && wait) device.BeginTransfer();
    s.submitted = false;
    return;
  }
  s.submitted = true;
  if (!begun) device.BeginTransfer();
  device.WaitForFrames();
  if (s.stagedBytes != 0) device.WriteMemory(s.memory, s.cpuCopy.get(), s.stagedBytes);
  for (const StagedCopy& copy : s.copies) {
    if (copy.cancelled || copy.record->buffer == VK_NULL_HANDLE) continue;
    if (copy.zeros)
      device.ZeroBuffer(copy.record->buffer, copy.destinationOffset, copy.size);
    else
      device.CopyBuffer(s.buffer, copy.record->buffer, {copy.sourceOffset, copy.destinationOffset, copy.size});
  }
  device.EndTransfer();
  SubmitTransfer(signal);
  if (wait) {
    device.WaitTransferFence();
    device.BeginTransfer();
  }
  s.stagedBytes = 0;
  s.copies.clear();
}

void CancelStagedCopies(const vk::BufferRecord* record) {
  for (StagedCopy& copy : State().copies)
    if (copy.record == record) copy.cancelled = true;
}

TextureUpload* QueueTextureUpload(uint32_t width, uint32_t height, const void* pixels, uint64_t byteCount, bool,
                                  VkImage image, VkDeviceMemory, Texture* owner, uint32_t mipLevels, bool) {
  uint64_t blockBytes = 0;
  std::unique_ptr<uint8_t[]> block = TakeUploadBlock(byteCount, blockBytes);
  if (byteCount > 0) std::memcpy(block.get(), pixels, byteCount);
  TextureUpload* upload = QueueTextureUpload(width, height, std::move(block), byteCount, image, owner, mipLevels);
  upload->blockBytes = blockBytes;
  return upload;
}

TextureUpload* QueueTextureUpload(uint32_t width, uint32_t height, std::unique_ptr<uint8_t[]> pixels,
                                  uint64_t byteCount, VkImage image, Texture* owner, uint32_t mipLevels) {
  auto upload = std::make_unique<TextureUpload>();
  upload->data = std::move(pixels);
  upload->blockBytes = byteCount;
  upload->size = byteCount;
  upload->width = width;
  upload->height = height;
  upload->mipLevels = mipLevels;
  upload->owner = owner;
  upload->image = image;
  State().uploads.push_back(std::move(upload));
  return State().uploads.back().get();
}

void ProcessTextureUploads() {
  StagingState& s = State();
  while (!s.uploads.empty()) {
    TextureUpload& upload = *s.uploads.front();
    upload.uploadedBytes = 0;
    s.textureFill = 0;
    if (!upload.cancelled) {
      UploadTexture(upload);
      if (upload.owner != nullptr && s.uploadDone != nullptr) s.uploadDone(upload.owner);
    }
    KeepUploadBlock(upload);
    s.uploads.pop_front(); // frees the pixel copy unless it was kept
  }
}

uint64_t MipChainBytes(uint32_t width, uint32_t height, uint32_t levels) {
  uint64_t bytes = 0;
  for (uint32_t level = 0; level < levels; ++level) {
    bytes += uint64_t{width} * height * 4;
    width = std::max(width / 2, 1u);
    height = std::max(height / 2, 1u);
  }
  return bytes;
}

uint64_t MakeMipLevels(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t levels, uint8_t* out) {
  uint8_t* at = out;
  const uint8_t* source = pixels;
  for (uint32_t level = 1; level < levels; ++level) {
    const uint32_t w = std::max(width / 2, 1u), h = std::max(height / 2, 1u);
    HalveLevel(source, width, height, at, w, h);
    source = at;
    at += uint64_t{w} * h * 4;
    width = w;
    height = h;
  }
  return static_cast<uint64_t>(at - out);
}

void GenerateMipmaps(VkImage image, int32_t width, int32_t height, uint32_t mipLevels) {
  if (mipLevels < 2) return;
  VkCommandBuffer commands = BeginOneShotCommands();
  int32_t w = width, h = height;
  for (uint32_t level = 1; level < mipLevels; ++level) {
    ImageBarrier(commands, image, level - 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                 VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT,
                 VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
    VkImageBlit blit{};
    blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level - 1, 0, 1};
    blit.srcOffsets[1] = {w, h, 1};
    blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, 0, 1};
    blit.dstOffsets[1] = {w > 1 ? w / 2 : 1, h > 1 ? h / 2 : 1, 1};
    vkCmdBlitImage(commands, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                   1, &blit, VK_FILTER_LINEAR);
    ImageBarrier(commands, image, level - 1, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                 VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_READ_BIT, VK_ACCESS_SHADER_READ_BIT,
                 VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
    if (w > 1) w /= 2;
    if (h > 1) h /= 2;
  }
  ImageBarrier(commands, image, mipLevels - 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
               VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT,
               VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
  EndOneShotCommands(commands);
}

void SetTextureUploadDoneHook(void (*hook)(Texture* owner)) { State().uploadDone = hook; }

bool TakeTransferSignal() {
  const bool pending = State().signalPending;
  State().signalPending = false;
  return pending;
}

void ConsumeTransferSignal() {
  if (TakeTransferSignal()) MemoryDevice().SubmitSemaphoreWait();
}

bool TransferSignalPending() { return State().signalPending; }
uint32_t StagingSize() { return State().size; }
uint64_t StagedBytes() { return State().stagedBytes; }
size_t StagedCopyCount() { return State().copies.size(); }
const StagedCopy& StagedCopyAt(size_t index) { return State().copies[index]; }
bool StagingSubmitted() { return State().submitted; }
size_t QueuedTextureUploadCount() { return State().uploads.size(); }
VkBuffer StagingBuffer() { return State().buffer; }

} // namespace zel

// Uniform slot pools: growth, allocation by occupancy words, release.
#include "Engine/vulkan/UniformSlotPool.h"

#include "Engine/core/Matrix.h"
#include "Engine/core/Zel.h"
#include "Engine/vulkan/VulkanContext.h"

#include <cstring>

namespace zel {

// Pools with static storage; their slots exist only after InitUniformSlotPools and until
// ShutdownUniformSlotPools.
UniformSlotPool transformSlotPool(UniformSlotPool::Kind::Transform);
UniformSlotPool lightingSlotPool(UniformSlotPool::Kind::Lighting);

namespace {

// Grown at start-up but reachable only inside this file.
UniformSlotPool zeroSlotPool(UniformSlotPool::Kind::ZeroMatrix);

constexpr uint32_t matrixSlotSize = 64;
constexpr uint32_t lightingSlotSize = 4112; // 16-byte header, then 64 light records of 64 bytes
constexpr int32_t lightingHeaderWord = 2147483647;

// Zeroes the whole block, then sets the few non-zero bytes: the identity matrix for transforms,
// and the header word in the first 4 bytes of a lighting block. Everything else stays zero.
void FillInitialContents(UniformSlotPool::Kind kind, uint8_t* out, uint32_t size) {
  std::memset(out, 0, size);
  if (kind == UniformSlotPool::Kind::Transform) std::memcpy(out, Matrix4x4::identity.m, matrixSlotSize);
  if (kind == UniformSlotPool::Kind::Lighting) std::memcpy(out, &lightingHeaderWord, sizeof lightingHeaderWord);
}

} // namespace

uint32_t UniformSlotPool::SlotSize() const { return kind == Kind::Lighting ? lightingSlotSize : matrixSlotSize; }

void UniformSlotPool::Grow(int32_t count) {
  // Rounds up to a multiple of 16; for example, 500 becomes 512. A count at or below the current
  // size adds nothing.
  const int32_t target = (count + 15) / 16 * 16;
  const uint32_t size = SlotSize();
  for (int32_t i = SlotCount(); i < target; ++i) {
    auto* slot = new UniformSlot;
    slot->index = i;
    slot->cpuCopy = new uint8_t[size];
    FillInitialContents(kind, slot->cpuCopy, size);
    Graphics::CreateBuffer(size, &slot->buffer, BufferType::UniformHost);
    // Each new slot's buffer is written once from its CPU copy at creation.
    Graphics::BufferData(&slot->buffer, 0, size, slot->cpuCopy);
    slots.push_back(slot);
  }
  // Because the slot count is always a multiple of 16, slots.size() / 16 words cover every slot
  // exactly.
  if (static_cast<int32_t>(occupancy.size()) * 16 < SlotCount()) occupancy.resize(slots.size() / 16, 0);
}

// Scans the words for the first one that is not full; its first clear bit from the top is the
// lowest free index in that word.
int32_t UniformSlotPool::Allocate() {
  for (size_t w = 0; w < occupancy.size(); ++w) {
    if (occupancy[w] == 0xFFFF) continue;
    int k = 0;
    while (occupancy[w] & (0x8000u >> k)) ++k;
    occupancy[w] = static_cast<uint16_t>(occupancy[w] | (0x8000u >> k));
    return static_cast<int32_t>(w * 16) + k;
  }
  // Here every word is full, so n is a multiple of 16 and the first new slot starts a new word.
  // For example, with n = 512 and a step of 10, Grow(522) makes 528 slots, and bit 15 of word 32
  // marks slot 512 as taken.
  const int32_t n = SlotCount();
  Grow(n + growthStep);
  occupancy[static_cast<size_t>(n / 16)] |= 0x8000u;
  return n;
}

void UniformSlotPool::Free(int32_t index) {
  // Negative indices, or indices past the last word, are ignored.
  if (index < 0 || static_cast<size_t>(index / 16) >= occupancy.size()) return;
  occupancy[static_cast<size_t>(index / 16)] &= static_cast<uint16_t>(~(0x8000u >> (index % 16)));
}

bool UniformSlotPool::IsTaken(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index / 16) >= occupancy.size()) return false;
  return (occupancy[static_cast<size_t>(index / 16)] & (0x8000u >> (index % 16))) != 0;
}

void UniformSlotPool::DestroySlots() {
  for (UniformSlot* slot : slots) {
    delete[] slot->cpuCopy;
    if (slot->buffer != nullptr) Graphics::FreeBuffer(&slot->buffer);
    delete slot;
  }
  slots.clear();
  occupancy.clear();
}

namespace {
// The lighting pool exists only with the lighting engine on the Vulkan API.
bool LightingPoolInUse() { return Zel::IsLightingEnabled() && vkContext.graphicsApi == 0; }
} // namespace

void InitUniformSlotPools() {
  // The zero pool gets its 16 slots even though it never hands them out.
  zeroSlotPool.Grow(16);
  transformSlotPool.Grow(500);
  if (LightingPoolInUse()) lightingSlotPool.Grow(500);
}

void ShutdownUniformSlotPools() {
  transformSlotPool.DestroySlots();
  zeroSlotPool.DestroySlots();
  // Whatever the lighting switch says now: slots taken while it was on are freed too.
  lightingSlotPool.DestroySlots();
}

} // namespace zel

// Uniform slot pools: numbered small uniform buffers with CPU copies that
// objects hold for their whole life instead of creating a buffer each. The
// transform pool's 64-byte slots hold one model matrix (ZEL_TRANSFORM); the
// lighting pool's 4112-byte slots hold a renderable's lighting block; a third
// pool of zero matrices is grown at start-up and never handed out. Slots are
// made 16 at a time, never move and are freed only at shutdown, so an index
// can be held like a handle.
//
// Known limits: main thread only. A pool's destructor frees nothing: slots
// still alive at process exit are the shutdown's business (DestroySlots).
#pragma once

#include "Engine/vulkan/Buffer.h"

#include <cstdint>
#include <vector>

namespace zel {

struct UniformSlot {
  int32_t index = 0;
  vk::Buffer buffer;
  uint8_t* cpuCopy = nullptr; // owned block of the pool's slot size
};

class UniformSlotPool {
public:
  enum class Kind : uint8_t { Transform, Lighting, ZeroMatrix };

  explicit UniformSlotPool(Kind poolKind) : kind(poolKind) {}
  UniformSlotPool(const UniformSlotPool&) = delete;
  UniformSlotPool& operator=(const UniformSlotPool&) = delete;

  std::vector<UniformSlot*> slots;
  // Slot i is bit 15 - (i mod 16) of word i / 16; a set bit is a taken slot.
  std::vector<uint16_t> occupancy;
  int32_t growthStep = 10;

  uint32_t SlotSize() const;
  int32_t SlotCount() const { return static_cast<int32_t>(slots.size()); }

  // Grows to the smallest multiple of 16 that is at least count; each new
  // slot gets its buffer (written with the initial contents) and CPU copy.
  void Grow(int32_t count);
  // The lowest free slot; a full pool grows by the growth step first.
  int32_t Allocate();
  // Clears the slot's bit; its buffer keeps its last contents. Freeing a free slot changes nothing.
  void Free(int32_t index);
  bool IsTaken(int32_t index) const;
  // Frees every slot's CPU copy and buffer; the pool is then empty.
  void DestroySlots();

private:
  Kind kind;
};

extern UniformSlotPool transformSlotPool;
extern UniformSlotPool lightingSlotPool;

// The slot records at an index (no range check: the index must be a slot of the pool).
inline UniformSlot* GetTransformUniformSlot(int32_t index) { return transformSlotPool.slots[index]; }
inline UniformSlot* GetLightingUniformSlot(int32_t index) { return lightingSlotPool.slots[index]; }
inline int32_t AllocateLightingUniformSlot() { return lightingSlotPool.Allocate(); }
inline void FreeLightingUniformSlot(int32_t index) { lightingSlotPool.Free(index); }

// Called when the first window brings Vulkan up: the zero pool to 16 slots,
// the transform pool to 512 and, with the lighting engine, the lighting pool to 512.
void InitUniformSlotPools();
void ShutdownUniformSlotPools();

} // namespace zel

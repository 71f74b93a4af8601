// FactoryHub: slot search and release, pool creation and shutdown.
#include "Engine/scene/FactoryHub.h"

#include "Engine/scene/detail/Messages.h"
#include "Engine/scene/Object.h"

namespace zel {

FactoryPool<Object3D>* FactoryHub::object3DPool = nullptr;
std::function<void(int32_t)> FactoryHub::ReleaseFunction;

int32_t SlotBitset::Acquire(bool* grew) {
  const auto n = static_cast<int32_t>(words.size());
  auto addWord = [&] {
    if (grew != nullptr) *grew = true;
    words.push_back(1);
    const int32_t slot = (static_cast<int32_t>(words.size()) - 1) * 64;
    nextFree = slot + 1;
    return slot;
  };
  // A hint just past the last block searches like an occupied one: slots
  // freed below it are taken before a block is added, so objects destroyed
  // and created again and again (a scene rebuilt on every reload) reuse
  // their slots instead of adding a block each round.
  if (nextFree != -1 && nextFree < n * 64) {
    uint64_t& word = words[static_cast<size_t>(nextFree / 64)];
    const uint64_t bit = uint64_t{1} << (nextFree % 64);
    if ((word & bit) == 0) {
      word |= bit;
      return nextFree++;
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    uint64_t& word = words[static_cast<size_t>(i)];
    if (word == ~uint64_t{0}) continue;
    // Skip the full low bytes before testing single bits.
    int start = 0;
    for (int bits = 56; bits >= 8; bits -= 8) {
      const uint64_t low = (uint64_t{1} << bits) - 1;
      if ((word & low) == low) {
        start = bits;
        break;
      }
    }
    for (int k = start; k < 64; ++k) {
      if ((word & (uint64_t{1} << k)) == 0) {
        word |= uint64_t{1} << k;
        nextFree = i * 64 + k + 1;
        return i * 64 + k;
      }
    }
  }
  return addWord();
}

void SlotBitset::Release(int32_t slot) {
  if (slot < 0 || static_cast<size_t>(slot / 64) >= words.size()) return;
  uint64_t& word = words[static_cast<size_t>(slot / 64)];
  const uint64_t bit = uint64_t{1} << (slot % 64);
  if ((word & bit) == 0) PrintError(messages::scene::slotAlreadyFree);
  word &= ~bit;
  nextFree = slot;
}

void FactoryHub::Init() {
  object3DPool = new FactoryPool<Object3D>();
  ReleaseFunction = [](int32_t slot) {
    if (object3DPool != nullptr) object3DPool->Release(slot);
  };
}

void FactoryHub::Shutdown() {
  delete object3DPool;
  object3DPool = nullptr;
}

void FactoryHub_Init() { FactoryHub::Init(); }

} // namespace zel

// zel::FactoryHub: the pooled storage of every zel::Object3D. Objects are
// built in place in 64-slot blocks that never move, so an object's address is
// fixed for its life and creating or destroying one allocates nothing once
// enough blocks exist. A slot is found through a bit set of occupied slots
// with a next-free hint; a block is added only when every slot is taken.
// Objects hand their slot back through one global release function that the
// hub installs at start-up ("FactoryHub_Init").
//
// Known limits: main thread only. Blocks are freed only by Shutdown, which runs
// no destructors (the scenes have destroyed every pooled object by then).
#pragma once

#include "Engine/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <utility>
#include <vector>

namespace zel {

class Object3D;

class SlotBitset {
public:
  // Bit k of word i is set while slot i * 64 + k is occupied; one word per block.
  std::vector<uint64_t> words{0};
  int32_t nextFree = 0;

  // A free slot, now occupied; *grew is set when the slot lies in a word that had to be added.
  int32_t Acquire(bool* grew);
  // Frees the slot and makes it the hint; an already free slot logs "fuck".
  void Release(int32_t slot);
};

template <typename T> class FactoryPool : public SlotBitset {
public:
  FactoryPool() { AddBlock(); }
  FactoryPool(const FactoryPool&) = delete;
  FactoryPool& operator=(const FactoryPool&) = delete;
  // Frees the blocks as raw memory: no destructors run.
  ~FactoryPool() {
    for (unsigned char* block : blocks)
      ::operator delete(block, std::align_val_t(alignof(T)));
  }

  std::vector<unsigned char*> blocks;

  template <typename... Args> T* Construct(Args&&... args) {
    bool grew = false;
    const int32_t slot = Acquire(&grew);
    if (grew) AddBlock();
    unsigned char* at = blocks[static_cast<size_t>(slot / 64)] + static_cast<size_t>(slot % 64) * sizeof(T);
    T* object;
    try {
      object = new (at) T(std::forward<Args>(args)...);
    } catch (...) {
      SlotBitset::Release(slot);
      throw;
    }
    object->factorySlot = slot;
    return object;
  }

  void Release(int32_t slot) { SlotBitset::Release(slot); }

private:
  void AddBlock() {
    auto* block = static_cast<unsigned char*>(::operator new(64 * sizeof(T), std::align_val_t(alignof(T))));
    std::memset(block, 0, 64 * sizeof(T));
    blocks.push_back(block);
  }
};

class FactoryHub {
public:
  // Null before Init and after Shutdown.
  static FactoryPool<Object3D>* object3DPool;
  // Empty until Init; calling it earlier throws std::bad_function_call.
  static std::function<void(int32_t)> ReleaseFunction;

  static void Shutdown();

  // Constructs an Object3D in a free slot of the pool (which must exist).
  template <typename... Args> static Object3D* Construct(Args&&... args) {
    return object3DPool->Construct(std::forward<Args>(args)...);
  }

private:
  static void Init();
  friend void FactoryHub_Init();
};

// Start-up step "FactoryHub_Init": creates the pool and installs the release function.
void FactoryHub_Init();

} // namespace zel

// skevPhys::Pool<T>: a fixed array of records allocated once, with one
// occupancy bit per slot in 64-bit words. Slot k's bit is bit 63 - (k mod 64)
// of word k / 64, so taking a slot scans from the most significant end and a
// fresh pool hands out 0, 1, 2, ... Records are constructed when a slot is
// taken and destroyed when it is freed; the pool never destroys the records
// still taken when it goes (their owner releases what they hold).
// Known limits: a full pool hands out nothing (Take gives null).
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace skevPhys {

struct SlotHandle {
  uint32_t word = 0;
  uint16_t bit = 0;
  uint32_t Slot() const { return word * 64 + bit; }
};

template <typename T> class Pool {
public:
  explicit Pool(uint32_t capacity_)
      : records(static_cast<T*>(::operator new(sizeof(T) * (capacity_ ? capacity_ : 1), std::align_val_t(alignof(T))))),
        capacity(capacity_), words(new uint64_t[(capacity_ + 63) / 64]()), wordCount((capacity_ + 63) / 64) {}
  ~Pool() { ::operator delete(records, std::align_val_t(alignof(T))); }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // The first free slot from the start; bit 666 when there is none.
  SlotHandle FindFree() const {
    for (uint32_t w = 0; w < wordCount; ++w) {
      if (words[w] == ~uint64_t{0}) continue;
      const uint16_t bit = static_cast<uint16_t>(std::countl_one(words[w]));
      if (w * 64 + bit >= capacity) break; // the spare bits of the last word are no slots
      return {w, bit};
    }
    return {0, 666};
  }

  // Constructs a record in the first free slot; null when the pool is full.
  template <typename... Args> T* Take(Args&&... args) {
    const SlotHandle h = FindFree();
    if (h.bit >= 64) return nullptr;
    T* record = new (records + h.Slot()) T(std::forward<Args>(args)...);
    words[h.word] |= uint64_t{1} << (63 - h.bit);
    return record;
  }

  void Free(T* record) {
    const auto slot = static_cast<uint32_t>(record - records);
    record->~T();
    words[slot / 64] &= ~(uint64_t{1} << (63 - slot % 64));
  }

  bool IsTaken(uint32_t slot) const { return (words[slot / 64] >> (63 - slot % 64)) & 1; }
  T* Record(uint32_t slot) { return records + slot; }
  uint32_t Capacity() const { return capacity; }

private:
  T* records;
  uint32_t capacity;
  std::unique_ptr<uint64_t[]> words;
  uint32_t wordCount;
};

} // namespace skevPhys

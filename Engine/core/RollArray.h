// rollarray<T>: fixed-capacity ring of the last N values pushed, read by age
// (index 0 is the oldest value still held). Allocated once; a push is a copy
// assignment into an existing slot.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zel {
// Writes the message in red to standard output and throws std::out_of_range
// carrying it (a standard exception, so the start-up handler can catch it).
[[noreturn]] void RaiseStringError(const std::string& message);
} // namespace zel

template <typename T>
class rollarray {
public:
  // capacity must be at least 1.
  explicit rollarray(uint32_t size) : elements(new T[size]()), capacity(size) {}
  rollarray(const rollarray&) = delete;
  rollarray& operator=(const rollarray&) = delete;

  void Push(const T& value) {
    elements[head] = value;
    ++head;
    if (count < capacity) ++count;
    if (head == capacity) head = 0;
  }

  uint32_t Count() const { return count; }
  uint32_t Capacity() const { return capacity; }

  T& operator[](const uint32_t& i) {
    if (count == 0 || i >= count) zel::RaiseStringError("rollarray: index out of range.");
    // Before the first wrap head == count, so this is slot i; afterwards the
    // walk starts at the oldest slot.
    return elements[(head + i) % count];
  }
  const T& operator[](const uint32_t& i) const { return const_cast<rollarray&>(*this)[i]; }

private:
  std::unique_ptr<T[]> elements;
  uint32_t capacity;
  uint32_t head = 0;
  uint32_t count = 0;
};

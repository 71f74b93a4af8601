// zel::BinaryWriter: raw bytes into a growable memory buffer or through to a
// std::ostream, with one interface: write at the current position, seek,
// and the size of what was written.
//
// Stream mode keeps its position in the stream; Size is the highest stream
// position reached minus the start (the put position at construction,
// lowered by a seek before it). Memory mode grows by the needed size plus a
// fixed 10000 bytes and zero-fills any gap a seek opens. Stream errors are
// not reported here: the stream keeps its failed state for the caller.
// The writer owns its buffer, never the stream.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>

namespace zel {

class BinaryWriter {
public:
  explicit BinaryWriter(const uint64_t& initialCapacity);
  explicit BinaryWriter(std::ostream& stream);
  BinaryWriter(const BinaryWriter&) = delete;
  BinaryWriter& operator=(const BinaryWriter&) = delete;
  ~BinaryWriter() = default;

  void Write(const void* data, const uint64_t& count);
  // An absolute position (in stream mode, a stream position).
  void Seek(const uint64_t& position);
  uint64_t Tell() const;
  uint64_t Size() const;
  const uint8_t* Data() const { return buffer.get(); }
  bool IsStream() const { return isStream; }
  uint64_t Capacity() const { return capacity; }

private:
  void Grow(const uint64_t& newCapacity);
  uint64_t StreamPosition() const;

  static constexpr uint64_t headroom = 10000;

  uint64_t position = 0;
  bool isStream = false;
  std::ostream* stream = nullptr;
  uint64_t streamStart = 0;
  std::unique_ptr<uint8_t[]> buffer;
  uint64_t capacity = 0;
  uint64_t length = 0;
};

} // namespace zel

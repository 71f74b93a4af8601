// Byte-stream writer in memory and stream mode.
#include "Engine/core/ByteWriter.h"

#include <cstring>

namespace zel {

BinaryWriter::BinaryWriter(const uint64_t& initialCapacity)
    : buffer(new uint8_t[initialCapacity]), capacity(initialCapacity) {}

BinaryWriter::BinaryWriter(std::ostream& out) : isStream(true), stream(&out) {
  streamStart = StreamPosition();
  // The extent starts at the start, so Size is 0 (not start's negative)
  // before anything is written.
  length = streamStart;
}

uint64_t BinaryWriter::StreamPosition() const {
  // A failed stream reports -1: count it as position 0 rather than 2^64 - 1.
  std::streamoff at = stream->tellp();
  return at < 0 ? 0 : static_cast<uint64_t>(at);
}

void BinaryWriter::Write(const void* data, const uint64_t& count) {
  if (isStream) {
    stream->write(static_cast<const char*>(data), static_cast<std::streamsize>(count));
    uint64_t at = StreamPosition();
    if (at > length) length = at;
    return;
  }
  if (position + count > capacity) Grow(position + count + headroom);
  if (count > 0) std::memcpy(buffer.get() + position, data, count);
  position += count;
  if (position > length) length = position;
}

void BinaryWriter::Seek(const uint64_t& target) {
  if (isStream) {
    if (target > length) length = target;
    stream->seekp(static_cast<std::streamoff>(target));
    if (target < streamStart) streamStart = target;
    return;
  }
  position = target;
  if (position >= capacity) Grow(position + headroom);
  if (position > length) {
    std::memset(buffer.get() + length, 0, position - length);
    length = position;
  }
}

uint64_t BinaryWriter::Tell() const { return isStream ? StreamPosition() : position; }

uint64_t BinaryWriter::Size() const { return isStream ? length - streamStart : length; }

void BinaryWriter::Grow(const uint64_t& newCapacity) {
  std::unique_ptr<uint8_t[]> grown(new uint8_t[newCapacity]);
  if (length > 0) std::memcpy(grown.get(), buffer.get(), length);
  buffer = std::move(grown);
  capacity = newCapacity;
}

} // namespace zel

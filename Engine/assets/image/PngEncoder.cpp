// PNG encoding: filter-0 rows streamed through one deflate stream, split into
// IDAT chunks of at most 65535 bytes.
#include "Engine/assets/image/PngEncoder.h"

#include "Engine/assets/image/detail/Messages.h"
#include "Engine/assets/image/detail/PngFormat.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <memory>

namespace zel {
namespace {

constexpr size_t maxIdatPiece = 65535;
constexpr uint8_t iend[png::chunkOverhead] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 174, 66, 96, 130};

uint8_t* WriteChunk(uint8_t* p, const char (&type)[5], const uint8_t* data, size_t length) {
  png::WriteBe32(p, uint32_t(length));
  std::memcpy(p + 4, type, 4);
  if (length) std::memcpy(p + 8, data, length);
  uLong crc = crc32(0, p + 4, uInt(4 + length));
  png::WriteBe32(p + 8 + length, uint32_t(crc));
  return p + png::chunkOverhead + length;
}

std::vector<uint8_t> Fail() {
  png::WriteOut(messages::image::pngEncodeFailed);
  return {};
}

// One zlib stream at the default level, fed piece by piece into a block sized
// by deflateBound (which covers incompressible input).
class Deflater {
public:
  Deflater() = default;
  ~Deflater() {
    if (initialised) deflateEnd(&z);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  bool Init() {
    initialised = deflateInit(&z, Z_DEFAULT_COMPRESSION) == Z_OK;
    if (!initialised) png::WriteOut(messages::image::zlibInitFailed);
    return initialised;
  }
  size_t Bound(size_t inputLength) { return deflateBound(&z, uLong(inputLength)); }
  void SetOutput(uint8_t* out, size_t capacity) {
    z.next_out = out;
    outLeft = capacity;
  }

  // Compresses n bytes; with `finish` also ends the stream. False when the
  // output block is full or zlib fails.
  bool Add(const uint8_t* in, size_t n, bool finish) {
    z.next_in = const_cast<Bytef*>(in);
    for (;;) {
      // avail_in and avail_out are 32-bit: hand over at most that much at a time.
      const uInt inPiece = uInt(std::min<size_t>(n, UINT_MAX));
      const uInt outPiece = uInt(std::min<size_t>(outLeft, UINT_MAX));
      z.avail_in = inPiece;
      z.avail_out = outPiece;
      const bool last = finish && inPiece == n;
      const int result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      n -= inPiece - z.avail_in;
      outLeft -= outPiece - z.avail_out;
      produced += outPiece - z.avail_out;
      if (result == Z_STREAM_END) return true;
      if (result != Z_OK) return false;
      if (n == 0 && !last) return true;
      if (outLeft == 0) return false; // the block is full and work remains
    }
  }
  size_t Produced() const { return produced; }

private:
  z_stream z{};
  size_t outLeft = 0;
  size_t produced = 0;
  bool initialised = false;
};

} // namespace

void WritePngRow(uint8_t* out, const uint8_t* src, uint32_t width, uint8_t channels, uint8_t srcChannels,
                 size_t& outPos, size_t& srcPos) {
  uint8_t* dst = out + outPos;
  const uint8_t* s = src + srcPos;
  *dst++ = 0; // filter None
  if (channels == srcChannels) {
    std::memcpy(dst, s, size_t(width) * channels);
  } else {
    for (uint32_t x = 0; x < width; ++x, dst += channels, s += srcChannels) {
      dst[0] = s[0];
      dst[1] = s[1];
      dst[2] = s[2];
      if (channels == 4) dst[3] = 255; // 3 -> 4: opaque
    }
  }
  outPos += 1 + size_t(width) * channels;
  srcPos += size_t(width) * srcChannels;
}

bool DeflateRows(const uint8_t* input, size_t inputLength, uint8_t* out, size_t capacity, size_t& outLength) {
  Deflater deflater;
  if (!deflater.Init()) return false;
  deflater.SetOutput(out, capacity);
  if (!deflater.Add(input, inputLength, true)) {
    png::WriteOut(messages::image::pngEncodeFailed);
    return false;
  }
  outLength += deflater.Produced();
  return true;
}

std::vector<uint8_t> EncodePng(const PixelBuffer* buffer, bool alpha) {
  if (!buffer || !buffer->data || buffer->width <= 0 || buffer->height <= 0 ||
      (buffer->channels != 3 && buffer->channels != 4))
    return Fail();
  const uint32_t width = uint32_t(buffer->width);
  const uint32_t height = uint32_t(buffer->height);
  const uint8_t channels = alpha ? 4 : 3;

  uint8_t ihdr[png::ihdrLength];
  png::WriteBe32(ihdr, width);
  png::WriteBe32(ihdr + 4, height);
  ihdr[8] = png::bitDepth8;
  ihdr[9] = alpha ? png::colourRgba : png::colourRgb;
  ihdr[10] = 0; // compression
  ihdr[11] = 0; // filter method
  ihdr[12] = 0; // interlace

  // Rows are filtered one at a time into a scratch row and fed to zlib, which
  // keeps its own window: no filtered copy of the whole image.
  const size_t rowBytes = 1 + size_t(width) * channels;
  Deflater deflater;
  if (!deflater.Init()) return Fail();
  const size_t capacity = deflater.Bound(rowBytes * height);
  std::unique_ptr<uint8_t[]> stream(new uint8_t[capacity]);
  deflater.SetOutput(stream.get(), capacity);
  std::vector<uint8_t> row(rowBytes);
  size_t srcPos = 0;
  for (uint32_t y = 0; y < height; ++y) {
    size_t outPos = 0;
    WritePngRow(row.data(), buffer->data, width, channels, buffer->channels, outPos, srcPos);
    if (!deflater.Add(row.data(), rowBytes, y + 1 == height)) return Fail();
  }
  const size_t streamLength = deflater.Produced();

  const size_t pieces = (streamLength + maxIdatPiece - 1) / maxIdatPiece;
  std::vector<uint8_t> out(png::signature.size() + png::chunkOverhead + png::ihdrLength + pieces * png::chunkOverhead +
                           streamLength + sizeof(iend));
  uint8_t* p = std::copy(png::signature.begin(), png::signature.end(), out.data());
  p = WriteChunk(p, "IHDR", ihdr, png::ihdrLength);
  for (size_t offset = 0; offset < streamLength; offset += maxIdatPiece)
    p = WriteChunk(p, "IDAT", stream.get() + offset, std::min(maxIdatPiece, streamLength - offset));
  std::memcpy(p, iend, sizeof(iend));
  return out;
}

bool SavePng(const PixelBuffer* buffer, const std::string& path, bool alpha) {
  std::vector<uint8_t> bytes = EncodePng(buffer, alpha);
  if (bytes.empty()) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    png::WriteOut("'" + path + messages::image::pngOpenForWriting);
    return false;
  }
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(file);
}

} // namespace zel

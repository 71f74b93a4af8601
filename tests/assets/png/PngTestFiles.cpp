/*
 * Builds PNG test files without the engine's codec: MakePicture fills a deterministic picture, and
 * LibpngEncode or SimplePng turns it into PNG bytes. LibpngDecodeToEngineRgba reads PNG bytes back
 * into a four-channel picture. The libpng paths move bytes through callbacks whose io pointer is
 * either the output vector or a MemoryReader. Errors longjmp back to a setjmp in the calling
 * function, which frees the libpng structs. SimplePng chains FilterNoneRows, Deflate and the
 * chunk-by-chunk PngBuilder, which appends to a single byte vector and computes each chunk's CRC.
 */
#include "tests/assets/png/PngTestFiles.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <random>
#include <stdexcept>

namespace zel::test {

// Samples are row-major with channels interleaved, and the same seed always gives the same
// picture. For a gradient pixel the value is x*(c+1) + y*(3 - c%3) + seed*7, masked to a byte:
// x=2, y=1, seed=1 gives 2+3+7=12 for c=0 and 4+2+7=13 for c=1.
Picture MakePicture(uint32_t width, uint32_t height, unsigned channels, Pattern pattern, uint32_t seed) {
  Picture p{width, height, channels, std::vector<uint8_t>(size_t(width) * height * channels)};
  std::mt19937 rng(seed);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Mixed: smooth areas with noisy patches, like real screens.
      bool noisy = pattern == Pattern::Noise || (pattern == Pattern::Mixed && ((x / 16 + y / 8) % 3 == 0));
      for (unsigned c = 0; c < channels; ++c) {
        uint8_t v = noisy ? uint8_t(rng()) : uint8_t((x * (c + 1) + y * (3 - c % 3) + seed * 7) & 0xff);
        p.samples[(size_t(y) * width + x) * channels + c] = v;
      }
    }
  }
  return p;
}

// Any count other than 1, 2 or 3, including 0, maps to RGBA.
int ColourTypeOf(unsigned channels) {
  switch (channels) {
  case 1:
    return PNG_COLOR_TYPE_GRAY;
  case 2:
    return PNG_COLOR_TYPE_GRAY_ALPHA;
  case 3:
    return PNG_COLOR_TYPE_RGB;
  default:
    return PNG_COLOR_TYPE_RGBA;
  }
}

namespace {

// libpng may call this many times per file, and each piece is appended in order to the vector
// passed to png_set_write_fn.
void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// pos is the offset of the next unread byte, and it never passes bytes->size() because every
// advance is checked first.
struct MemoryReader {
  const std::vector<uint8_t>* bytes;
  size_t pos;
};

void ReadFromVector(png_structp png, png_bytep data, png_size_t length) {
  auto* in = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // Comparing the remaining byte count against length avoids overflow in pos + length. png_error
  // longjmps, so the memcpy is skipped when the read would pass the end.
  if (in->bytes->size() - in->pos < length) png_error(png, "read past end");
  std::memcpy(data, in->bytes->data() + in->pos, length);
  in->pos += length;
}

// Refused files are expected in the tests: no lines on standard error.
void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped so that tolerated oddities produce no output and do not stop the read.
void QuietWarning(png_structp, png_const_charp) {}

} // namespace

std::vector<uint8_t> LibpngEncode(const Picture& picture, const LibpngWriteOptions& options) {
  // Everything with a destructor lives before setjmp: libpng's errors longjmp back.
  std::vector<uint8_t> out;
  std::vector<png_bytep> rows(picture.height);
  // No error handlers are given, so libpng's defaults report the error and longjmp to the setjmp
  // below, which frees both structs and throws.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng write failed");
  }
  png_set_write_fn(png, &out, WriteToVector, nullptr);
  // The compression buffer size caps how many bytes each IDAT chunk holds.
  png_set_compression_buffer_size(png, options.idatSize);
  png_set_compression_level(png, options.level);
  // libpng's per-filter flags are consecutive bits starting at PNG_FILTER_NONE, so filter 2
  // becomes PNG_FILTER_NONE << 2, the Up bit.
  png_set_filter(png, 0, options.filter < 0 ? PNG_ALL_FILTERS : (PNG_FILTER_NONE << options.filter));
  png_set_IHDR(png, info, picture.width, picture.height, 8, ColourTypeOf(picture.channels),
               options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Row pointers point into the picture's own samples with no copy, and the const_cast only
  // satisfies libpng's row type. The picture must therefore outlive png_write_png.
  for (uint32_t y = 0; y < picture.height; ++y)
    rows[y] = const_cast<png_bytep>(picture.samples.data() + size_t(y) * picture.width * picture.channels);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Returns a default, empty Picture on any libpng error, and also when the file is not 8-bit or
// uses a palette.
Picture LibpngDecodeToEngineRgba(const std::vector<uint8_t>& bytes, bool checkCrc) {
  Picture result;
  MemoryReader reader{&bytes, 0};
  // QuietError longjmps without printing, so refused files stay silent.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  png_infop info = png_create_info_struct(png);
  // These vectors are declared before setjmp so that the error branch's return still destroys
  // them.
  std::vector<uint8_t> native;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return {};
  }
  png_set_read_fn(png, &reader, ReadFromVector);
  // PNG_CRC_QUIET_USE for both critical and ancillary chunks makes bad CRCs neither stop the read
  // nor warn.
  if (!checkCrc) png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
  // 16-bit and palette files are not expanded here. They give the same empty result as a refused
  // file.
  if (depth != 8 || (colour & PNG_COLOR_MASK_PALETTE)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return {};
  }
  // This asks png_read_image to merge the Adam7 passes, so interlaced files fill the same full
  // rows as plain ones.
  png_set_interlace_handling(png);
  // This refreshes the info so that png_get_channels reports the row layout png_read_image will
  // write.
  png_read_update_info(png, info);
  const unsigned channels = png_get_channels(png, info);
  native.resize(size_t(w) * h * channels);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y)
    rows[y] = native.data() + size_t(y) * w * channels;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  // The expansion copies grey into red only, with blue and green zeroed. With 2 channels, s =
  // {200, 50} becomes {200, 0, 0, 50}; with 3 channels, alpha is 255.
  result = {w, h, 4, std::vector<uint8_t>(size_t(w) * h * 4)};
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    const uint8_t* s = native.data() + i * channels;
    uint8_t* d = result.samples.data() + i * 4;
    bool grey = channels < 3;
    d[0] = s[0];
    d[1] = grey ? 0 : s[1];
    d[2] = grey ? 0 : s[2];
    d[3] = channels == 2 ? s[1] : channels == 4 ? s[3] : 255;
  }
  return result;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw) {
  // compressBound gives the worst-case output size. compress2 then lowers size to the bytes
  // actually written, and the vector is trimmed to that.
  uLongf size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, raw.data(), uLong(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw std::runtime_error("compress2 failed");
  out.resize(size);
  return out;
}

PngBuilder& PngBuilder::Signature() { return Raw({137, 80, 78, 71, 13, 10, 26, 10}); }

// Each chunk is written as a big-endian length, the type, the data, then a CRC over the type and
// data. The CRC starts at typeAt and covers 4 + data.size() bytes, so the type is counted as four
// bytes. An empty IEND gives 0,0,0,0, "IEND", then the CRC of just those four type bytes.
PngBuilder& PngBuilder::Chunk(const std::string& type, const std::vector<uint8_t>& data) {
  auto be32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes.push_back(uint8_t(v >> shift));
  };
  be32(uint32_t(data.size()));
  size_t typeAt = bytes.size();
  bytes.insert(bytes.end(), type.begin(), type.end());
  bytes.insert(bytes.end(), data.begin(), data.end());
  be32(uint32_t(crc32(0, bytes.data() + typeAt, uInt(4 + data.size()))));
  return *this;
}

// The IHDR data is 13 bytes: big-endian width and height, then bit depth, colour type, compression
// 0, filter 0 and the interlace byte.
PngBuilder& PngBuilder::Ihdr(uint32_t width, uint32_t height, uint8_t colourType, uint8_t bitDepth, uint8_t interlace) {
  std::vector<uint8_t> d;
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8)
      d.push_back(uint8_t(v >> shift));
  d.insert(d.end(), {bitDepth, colourType, 0, 0, interlace});
  return Chunk("IHDR", d);
}

// A 10-byte stream with pieceSize 4 gives IDAT chunks of 4, 4 and 2 bytes. An empty stream gives
// no IDAT chunk at all.
PngBuilder& PngBuilder::Idat(const std::vector<uint8_t>& stream, size_t pieceSize) {
  if (pieceSize == 0) pieceSize = stream.size() ? stream.size() : 1;
  for (size_t at = 0; at < stream.size(); at += pieceSize) {
    size_t n = std::min(pieceSize, stream.size() - at);
    Chunk("IDAT", std::vector<uint8_t>(stream.begin() + ptrdiff_t(at), stream.begin() + ptrdiff_t(at + n)));
  }
  return *this;
}

PngBuilder& PngBuilder::Iend() { return Chunk("IEND", {}); }

// Bytes are appended as given, with no length or CRC, so this can write signatures or deliberately
// damaged data.
PngBuilder& PngBuilder::Raw(const std::vector<uint8_t>& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return *this;
}

// Each row gets a leading filter byte of 0, so the output is height * (1 + width * channels)
// bytes. A 2x2 RGB picture gives 2 * 7 = 14 bytes.
std::vector<uint8_t> FilterNoneRows(const Picture& p) {
  std::vector<uint8_t> raw;
  const size_t stride = size_t(p.width) * p.channels;
  for (uint32_t y = 0; y < p.height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), p.samples.begin() + ptrdiff_t(y * stride), p.samples.begin() + ptrdiff_t((y + 1) * stride));
  }
  return raw;
}

// Produces an 8-bit, non-interlaced file with the whole deflated stream in a single IDAT chunk.
std::vector<uint8_t> SimplePng(const Picture& p) {
  return PngBuilder()
      .Signature()
      .Ihdr(p.width, p.height, uint8_t(ColourTypeOf(p.channels)))
      .Idat(Deflate(FilterNoneRows(p)))
      .Iend()
      .Bytes();
}

} // namespace zel::test

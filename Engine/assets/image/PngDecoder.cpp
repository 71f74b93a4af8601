// PNG decoding: chunk walk with bounds checks, the IDAT data as one zlib
// stream read row by row, unfiltering and expansion straight into the result.
#include "Engine/assets/image/PngDecoder.h"

#include "Engine/assets/image/detail/Messages.h"
#include "Engine/assets/image/detail/PngFormat.h"
#include "Engine/assets/image/detail/PngRows.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <istream>

namespace zel {
namespace {

// DEFLATE cannot expand data more than 1032-fold (a 258-byte match in two
// bits); a header promising more than that from its IDAT bytes is corrupt,
// which is known before the output block is allocated.
constexpr uint64_t maxInflateRatio = 1032;
constexpr uint64_t inflateSlack = 4096;
constexpr size_t inflateBlock = 32000;

struct Header {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t bitDepth = 0;
  uint8_t colourType = 0;
  uint8_t compression = 0;
  uint8_t filterMethod = 0;
  uint8_t interlace = 0;
  bool found = false;
};

// Adam7: where each pass starts and how far apart its pixels lie.
struct Pass {
  uint32_t x0, y0, dx, dy;
};
constexpr Pass adam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

uint32_t PassExtent(uint32_t size, uint32_t start, uint32_t step) {
  return size > start ? (size - start + step - 1) / step : 0;
}

unsigned ChannelsOf(uint8_t colourType) {
  switch (colourType) {
  case png::colourGrey:
    return 1;
  case png::colourRgb:
    return 3;
  case png::colourGreyAlpha:
    return 2;
  case png::colourRgba:
    return 4;
  default:
    return 0;
  }
}

void ReportNotPng(const std::string& name) {
  png::WriteOut(messages::image::pngFilePrefix + name + messages::image::pngNotRecognized + messages::image::pngErrCode +
                std::to_string(messages::image::pngCodeNotPng) + "\n");
}

void ReportCorrupt(const std::string& name) {
  png::WriteOut(messages::image::pngFilePrefix + name + messages::image::pngCorrupt + messages::image::pngErrCode +
                std::to_string(messages::image::pngCodeCorrupt) + "\n");
}

// Walks the chunks from after the signature to IEND (or the end of the bytes).
// False when a header, a chunk's data or its CRC lies past the end, a length is
// above 2^31 - 1, or IHDR is not 13 bytes. A PLTE chunk of a truecolour image
// (colour type 2 or 6) is the optional suggested palette and is skipped like
// any ancillary chunk; any other PLTE prints the palette message and ends the
// walk with no image data collected after it.
bool WalkChunks(std::span<const uint8_t> bytes, Header& header, std::vector<PngIdatChunk>& idats, uint64_t& idatTotal) {
  const uint8_t* file = bytes.data();
  const size_t size = bytes.size();
  size_t pos = png::signature.size();
  while (pos < size) {
    if (size - pos < 8) return false;
    const uint32_t length = png::ReadBe32(file + pos);
    const uint8_t* type = file + pos + 4;
    const size_t dataStart = pos + 8;
    if (length > png::maxChunkLength || size - dataStart < uint64_t(length) + 4) return false;
    // Every chunk moves the walk forward by at least its 12 framing bytes.
    pos = dataStart + length + 4;
    if (png::IsChunkType(type, "IHDR")) {
      if (length != png::ihdrLength) return false;
      const uint8_t* d = file + dataStart;
      header = {png::ReadBe32(d), png::ReadBe32(d + 4), d[8], d[9], d[10], d[11], d[12], true};
    } else if (png::IsChunkType(type, "IDAT")) {
      // Offsets fit 32 bits: DecodePng takes at most 2^31 - 1 bytes.
      idats.push_back({uint32_t(dataStart), length});
      idatTotal += length;
    } else if (png::IsChunkType(type, "IEND")) {
      break;
    } else if (png::IsChunkType(type, "PLTE")) {
      if (header.found && (header.colourType == png::colourRgb || header.colourType == png::colourRgba)) continue;
      png::WriteOut(std::string(messages::image::pngPaletted) + "\n");
      break;
    }
  }
  return true;
}

// The IDAT payloads as one zlib stream, read in exact amounts.
class IdatStream {
public:
  IdatStream(const uint8_t* fileBytes, std::span<const PngIdatChunk> chunks) : file(fileBytes), idats(chunks) {}
  ~IdatStream() {
    if (initialised) inflateEnd(&z);
  }
  IdatStream(const IdatStream&) = delete;
  IdatStream& operator=(const IdatStream&) = delete;

  bool Init() {
    initialised = inflateInit(&z) == Z_OK;
    if (!initialised) png::WriteOut(messages::image::zlibInitFailed);
    return initialised;
  }

  // Fills exactly n bytes; false when the data are corrupt or end first.
  bool Read(uint8_t* out, size_t n) {
    z.next_out = out;
    z.avail_out = uInt(n);
    while (z.avail_out > 0) {
      if (!Step()) return false;
    }
    return true;
  }

  // Inflates to the end of the stream into a growing block.
  bool ReadAll(std::vector<uint8_t>& out) {
    while (!ended) {
      size_t used = out.size() - z.avail_out;
      if (z.avail_out == 0) {
        out.resize(out.size() + inflateBlock);
        z.avail_out = uInt(inflateBlock);
      }
      z.next_out = out.data() + used;
      if (!Step()) return false;
    }
    out.resize(out.size() - z.avail_out);
    return InputUsedUp();
  }

  // True when the stream ends right here, with no image data and no IDAT
  // bytes left over.
  bool AtEnd() {
    uint8_t extra = 0;
    while (!ended) {
      z.next_out = &extra;
      z.avail_out = 1;
      if (!Step() || z.avail_out == 0) return false;
    }
    return InputUsedUp();
  }

private:
  // One inflate call with input at hand; false on corrupt data, an early end
  // of the stream or of the IDAT bytes.
  bool Step() {
    if (ended) return false;
    while (z.avail_in == 0) {
      if (next == idats.size()) return false;
      const PngIdatChunk& chunk = idats[next++];
      z.next_in = const_cast<Bytef*>(file + chunk.dataStart);
      z.avail_in = chunk.length;
    }
    int result = inflate(&z, Z_NO_FLUSH);
    if (result == Z_STREAM_END) ended = true;
    return result == Z_OK || result == Z_STREAM_END;
  }

  bool InputUsedUp() const {
    if (z.avail_in != 0) return false;
    return std::all_of(idats.begin() + ptrdiff_t(next), idats.end(),
                       [](const PngIdatChunk& c) { return c.length == 0; });
  }

  const uint8_t* file;
  std::span<const PngIdatChunk> idats;
  size_t next = 0;
  z_stream z{};
  bool initialised = false;
  bool ended = false;
};

// Unfilters one pass (the whole image when not interlaced: origin 0, step 1)
// from filtered rows handed out by `rows` (pointer to 1 + width * channels
// bytes, valid until the call after next, or null when there are none) and
// writes its pixels as RGBA into `out`, an image `imageWidth` pixels wide.
// Rows go in pairs, which the Paeth kernel unfilters together.
template <class RowSource>
bool DecodePass(RowSource&& rows, uint32_t width, uint32_t height, unsigned channels, const Pass& pass,
                uint32_t imageWidth, uint8_t* out) {
  const size_t stride = size_t(width) * channels;
  // RGBA rows of a plain image are unfiltered in place in the output, whose
  // previous row is the "row above"; everything else goes through two sample rows.
  const bool direct = channels == 4 && pass.dx == 1;
  std::vector<uint8_t> scratch(direct ? stride : 3 * stride);
  const uint8_t* prev = scratch.data(); // zeros: the row above the first
  uint8_t* samples[2] = {scratch.data() + stride, scratch.data() + 2 * stride};
  auto target = [&](uint32_t r) { return out + ((size_t(pass.y0) + size_t(r) * pass.dy) * imageWidth + pass.x0) * 4; };
  for (uint32_t r = 0; r < height; r += 2) {
    const bool pair = r + 1 < height;
    const uint8_t* first = rows(stride + 1);
    const uint8_t* second = pair ? rows(stride + 1) : nullptr;
    if (!first || (pair && !second)) return false;
    uint8_t* cur[2] = {direct ? target(r) : samples[0], direct && pair ? target(r + 1) : samples[1]};
    if (pair ? !png::UnfilterRowPair(first, second, prev, cur[0], cur[1], stride, channels)
             : !png::UnfilterRow(first[0], first + 1, prev, cur[0], stride, channels))
      return false;
    if (!direct) {
      png::ExpandToRgba(cur[0], target(r), width, channels, size_t(pass.dx) * 4);
      if (pair) png::ExpandToRgba(cur[1], target(r + 1), width, channels, size_t(pass.dx) * 4);
    }
    prev = cur[pair ? 1 : 0];
  }
  return true;
}

template <class RowSource> bool DecodeImage(RowSource&& rows, const Header& h, unsigned channels, uint8_t* out) {
  if (h.interlace != 1) return DecodePass(rows, h.width, h.height, channels, {0, 0, 1, 1}, h.width, out);
  for (const Pass& pass : adam7) {
    uint32_t w = PassExtent(h.width, pass.x0, pass.dx);
    uint32_t ht = PassExtent(h.height, pass.y0, pass.dy);
    if (w == 0 || ht == 0) continue; // an empty pass has no bytes, not even filter bytes
    if (!DecodePass(rows, w, ht, channels, pass, h.width, out)) return false;
  }
  return true;
}

// Filtered bytes the image needs: rows with their filter bytes, per pass when interlaced.
uint64_t FilteredSize(const Header& h, unsigned channels) {
  if (h.interlace != 1) return uint64_t(h.height) * (1 + uint64_t(h.width) * channels);
  uint64_t total = 0;
  for (const Pass& pass : adam7) {
    uint64_t w = PassExtent(h.width, pass.x0, pass.dx);
    uint64_t ht = PassExtent(h.height, pass.y0, pass.dy);
    if (w && ht) total += ht * (1 + w * channels);
  }
  return total;
}

// Checks what the decoder supports; prints a reason line for the refusals a
// user can act on (the corrupt line follows).
bool Supported(const Header& h) {
  if (!h.found) return false;
  if (h.bitDepth != png::bitDepth8) {
    png::WriteOut(messages::image::pngBitDepth + std::to_string(h.bitDepth) + "\n");
    return false;
  }
  if (ChannelsOf(h.colourType) == 0) {
    png::WriteOut(messages::image::pngColourType + std::to_string(h.colourType) + "\n");
    return false;
  }
  if (h.width == 0 || h.height == 0) return false;
  // PixelBuffer holds int32 sizes and a 32-bit byte count.
  if (h.width > uint32_t(INT32_MAX) || h.height > uint32_t(INT32_MAX) ||
      uint64_t(h.width) * h.height * 4 > UINT32_MAX) {
    png::WriteOut(messages::image::pngTooLarge + std::to_string(h.width) + " x " + std::to_string(h.height) + "\n");
    return false;
  }
  return true;
}

} // namespace

std::optional<PngHeaderInfo> ReadPngHeader(std::span<const uint8_t> bytes) {
  const size_t ihdrAt = png::signature.size();
  if (bytes.size() < ihdrAt + 8 + png::ihdrLength ||
      !std::equal(png::signature.begin(), png::signature.end(), bytes.begin()) ||
      png::ReadBe32(bytes.data() + ihdrAt) != png::ihdrLength || !png::IsChunkType(bytes.data() + ihdrAt + 4, "IHDR"))
    return std::nullopt;
  const uint8_t* d = bytes.data() + ihdrAt + 8;
  return PngHeaderInfo{png::ReadBe32(d), png::ReadBe32(d + 4), d[8], d[9]};
}

bool IsDecodablePngKind(const PngHeaderInfo& header) {
  return header.bitDepth == png::bitDepth8 && ChannelsOf(header.colourType) != 0;
}

namespace {

// The checks and the header of DecodePng: false (reported) when the bytes are
// not a PNG the decoder takes or promise more pixels than their data can hold.
bool ReadForDecode(std::span<const uint8_t> bytes, const std::string& name, Header& header,
                   std::vector<PngIdatChunk>& idats) {
  if (bytes.size() < png::signature.size() ||
      !std::equal(png::signature.begin(), png::signature.end(), bytes.begin())) {
    ReportNotPng(name);
    return false;
  }
  if (bytes.size() > png::maxChunkLength) {
    ReportCorrupt(name);
    return false;
  }
  uint64_t idatTotal = 0;
  if (!WalkChunks(bytes, header, idats, idatTotal) || idats.empty() || !Supported(header) ||
      FilteredSize(header, ChannelsOf(header.colourType)) > idatTotal * maxInflateRatio + inflateSlack) {
    ReportCorrupt(name);
    return false;
  }
  return true;
}

// Inflates and unfilters the image data into `pixels` (width * height * 4 bytes).
bool DecodeRows(std::span<const uint8_t> bytes, const std::string& name, const Header& header,
                const std::vector<PngIdatChunk>& idats, uint8_t* pixels) {
  const unsigned channels = ChannelsOf(header.colourType);
  IdatStream stream(bytes.data(), idats);
  if (!stream.Init()) return false;
  // Two row slots: DecodePass holds a pair of rows at a time.
  const size_t slot = size_t(header.width) * channels + 1;
  std::vector<uint8_t> rowSlots(2 * slot);
  size_t nextSlot = 0;
  auto rows = [&](size_t n) -> const uint8_t* {
    uint8_t* row = rowSlots.data() + nextSlot;
    nextSlot = slot - nextSlot;
    return stream.Read(row, n) ? row : nullptr;
  };
  if (!DecodeImage(rows, header, channels, pixels) || !stream.AtEnd()) {
    ReportCorrupt(name);
    return false;
  }
  return true;
}

} // namespace

std::unique_ptr<PixelBuffer> DecodePng(std::span<const uint8_t> bytes, const std::string& name) {
  Header header;
  std::vector<PngIdatChunk> idats;
  if (!ReadForDecode(bytes, name, header, idats)) return nullptr;
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[size_t(header.width) * header.height * 4]);
  if (!DecodeRows(bytes, name, header, idats, pixels.get())) return nullptr;
  auto result = std::make_unique<PixelBuffer>(int32_t(header.width), int32_t(header.height), true, pixels.release());
  result->sourceHadAlpha = (header.colourType & png::colourAlphaBit) != 0;
  return result;
}

std::optional<PngHeaderInfo> DecodePngInto(std::span<const uint8_t> bytes, const std::string& name,
                                           std::vector<uint8_t>& pixels) {
  Header header;
  std::vector<PngIdatChunk> idats;
  if (!ReadForDecode(bytes, name, header, idats)) return std::nullopt;
  pixels.resize(size_t(header.width) * header.height * 4);
  if (!DecodeRows(bytes, name, header, idats, pixels.data())) return std::nullopt;
  return PngHeaderInfo{header.width, header.height, header.bitDepth, header.colourType};
}

std::unique_ptr<PixelBuffer> DecodePng(std::istream& stream, int32_t length, uint64_t offset, const std::string& name) {
  if (length < 0) {
    ReportCorrupt(name);
    return nullptr;
  }
  // The length comes from the caller's data (a pack entry's stored size):
  // read in pieces, so that a wrong one ends in a short read, not in one
  // allocation of up to 2 GiB.
  constexpr size_t piece = size_t(1) << 24;
  std::vector<uint8_t> bytes;
  bytes.reserve(std::min(size_t(length), piece));
  stream.seekg(std::streamoff(offset));
  while (stream && bytes.size() < size_t(length)) {
    const size_t at = bytes.size();
    const size_t want = std::min(size_t(length) - at, piece);
    bytes.resize(at + want);
    stream.read(reinterpret_cast<char*>(bytes.data() + at), std::streamsize(want));
    bytes.resize(at + size_t(stream.gcount()));
  }
  if (bytes.size() != size_t(length)) {
    ReportCorrupt(name);
    return nullptr;
  }
  return DecodePng(std::span<const uint8_t>(bytes), name);
}

std::unique_ptr<PixelBuffer> LoadPngFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    png::WriteOut(messages::image::pngCouldNotOpen + path + "'\n");
    return nullptr;
  }
  file.seekg(0, std::ios::end);
  std::streamoff end = file.tellg();
  file.seekg(0, std::ios::beg);
  if (end < 0 || end > INT32_MAX) {
    ReportCorrupt(messages::image::pngGenericName);
    return nullptr;
  }
  return DecodePng(file, int32_t(end), 0, messages::image::pngGenericName);
}

std::optional<std::vector<uint8_t>> InflateIdat(std::span<const PngIdatChunk> idats, const uint8_t* fileBytes,
                                                int32_t fileLength) {
  if (idats.empty()) return std::vector<uint8_t>();
  for (const PngIdatChunk& c : idats) {
    if (fileLength < 0 || uint64_t(c.dataStart) + c.length > uint64_t(fileLength)) return std::nullopt;
  }
  IdatStream stream(fileBytes, idats);
  std::vector<uint8_t> out;
  if (!stream.Init() || !stream.ReadAll(out)) return std::nullopt;
  return out;
}

std::optional<std::vector<uint8_t>> InflateBuffer(const uint8_t* bytes, int32_t length) {
  if (length < 0) return std::nullopt;
  const PngIdatChunk whole{0, uint32_t(length)};
  return InflateIdat(std::span(&whole, 1), bytes, length);
}

bool Unfilter(std::vector<uint8_t>& block, int32_t width, int32_t rows, int8_t channels) {
  if (width < 0 || rows < 0 || channels < 1 || channels > 4) return false;
  const size_t stride = size_t(width) * size_t(channels);
  if (block.size() / (stride + 1) < size_t(rows)) return false;
  std::vector<uint8_t> out(size_t(width) * size_t(rows) * 4);
  size_t pos = 0;
  auto next = [&](size_t n) {
    const uint8_t* p = block.data() + pos;
    pos += n;
    return p;
  };
  Header h;
  h.width = uint32_t(width);
  h.height = uint32_t(rows);
  if (width > 0 && !DecodeImage(next, h, unsigned(channels), out.data())) return false;
  block = std::move(out);
  return true;
}

} // namespace zel

// PNG files for the codec's tests and benchmark, made independently of the
// engine's codec: pictures generated in memory, written and read by libpng,
// and a raw chunk builder for hand-made (and broken) files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zel::test {

// 8-bit samples of `channels` (1 to 4) per pixel, rows top to bottom.
struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  unsigned channels = 4;
  std::vector<uint8_t> samples;
};

enum class Pattern { Gradient, Noise, Mixed };
Picture MakePicture(uint32_t width, uint32_t height, unsigned channels, Pattern pattern, uint32_t seed = 1);

// PNG colour type of 8-bit samples with that many channels.
int ColourTypeOf(unsigned channels);

struct LibpngWriteOptions {
  bool interlaced = false;
  int filter = -1;        // 0 to 4: that filter on every row; -1: libpng's adaptive choice
  size_t idatSize = 8192; // bytes per IDAT chunk
  int level = -1;         // zlib level
};
std::vector<uint8_t> LibpngEncode(const Picture& picture, const LibpngWriteOptions& options = {});

// libpng's decode of a PNG, expanded to RGBA the way the engine expands
// (grey g -> (g, 0, 0, 255)). Empty samples when libpng refuses the file.
// Without checkCrc, libpng ignores chunk CRCs as the engine does. Silent.
Picture LibpngDecodeToEngineRgba(const std::vector<uint8_t>& png, bool checkCrc = true);

// zlib stream of `raw` at the default level.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw);

// Hand-made PNG bytes, chunk by chunk (CRCs computed).
class PngBuilder {
public:
  PngBuilder& Signature();
  PngBuilder& Chunk(const std::string& type, const std::vector<uint8_t>& data);
  PngBuilder& Ihdr(uint32_t width, uint32_t height, uint8_t colourType, uint8_t bitDepth = 8, uint8_t interlace = 0);
  // One IDAT chunk per `pieceSize` bytes of the stream (0: one chunk).
  PngBuilder& Idat(const std::vector<uint8_t>& stream, size_t pieceSize = 0);
  PngBuilder& Iend();
  PngBuilder& Raw(const std::vector<uint8_t>& bytes);
  const std::vector<uint8_t>& Bytes() const { return bytes; }

private:
  std::vector<uint8_t> bytes;
};

// A complete plain PNG of the picture with filter 0 on every row.
std::vector<uint8_t> SimplePng(const Picture& picture);
// The filter-0 rows of a picture (the raw data an IDAT stream inflates to).
std::vector<uint8_t> FilterNoneRows(const Picture& picture);

} // namespace zel::test

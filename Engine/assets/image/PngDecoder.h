// The engine's PNG decoder, on zlib's inflate. Every picture the engine shows
// passes through it: pack images and textures, the Rain World screens and
// palettes read from disk, images the pack builder re-encodes.
//
// Output is always a zel::PixelBuffer of 8-bit RGBA, rows in file order.
// Supported: bit depth 8, grey (expands to (g, 0, 0, 255)), grey + alpha
// ((g, 0, 0, a)), RGB and RGBA, plain or Adam7-interlaced, all five filters.
// Refused: palette images ("Paletted PNG not supported yet."), other bit
// depths, and anything structurally wrong (code -2). CRCs are not verified.
// The suggested palette a truecolour image may carry (PLTE in colour type 2
// or 6) is skipped.
//
// Rows are inflated one at a time into a scratch row and unfiltered (and
// expanded) straight into the one output block, whose size the header fixes;
// the inflated data must be exactly what the image needs.
//
// Messages go straight to standard output, not the engine log. No state is
// kept between calls: safe on worker threads.
#pragma once

#include "Engine/assets/image/Image.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zel {

// Where one IDAT chunk's data lies in the file bytes.
struct PngIdatChunk {
  uint32_t dataStart = 0;
  uint32_t length = 0;
};

// The header fields of PNG bytes that start with the signature and an IHDR
// chunk (the first 33 bytes suffice); nothing when they do not.
struct PngHeaderInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t bitDepth = 0;
  uint8_t colourType = 0;
};
std::optional<PngHeaderInfo> ReadPngHeader(std::span<const uint8_t> bytes);
// Whether the decoder takes images of this kind: bit depth 8 and colour type
// 0, 2, 4 or 6. Lets a caller pass over images it could not load before
// offering them.
bool IsDecodablePngKind(const PngHeaderInfo& header);

// Reads a PNG file; null (with a line on standard output) when it cannot be
// opened or decoded. Messages name the file "'Generic Image'".
std::unique_ptr<PixelBuffer> LoadPngFile(const std::string& path);

// Reads `length` bytes at `offset` of the stream and decodes them; `name`
// appears only in messages. Null on failure; the stream is left where the read ended.
std::unique_ptr<PixelBuffer> DecodePng(std::istream& stream, int32_t length, uint64_t offset, const std::string& name);

// Decodes PNG bytes held in memory.
std::unique_ptr<PixelBuffer> DecodePng(std::span<const uint8_t> bytes, const std::string& name);

// DecodePng into a block the caller keeps: `pixels` is resized to
// width * height * 4 and receives the RGBA rows. A block kept from one image
// to the next of the same size is neither allocated nor touched fresh again,
// which on a first touch costs as much as part of the decode itself. The
// header on success; nothing (with the decoder's line) on failure, and the
// block's bytes are then unspecified.
std::optional<PngHeaderInfo> DecodePngInto(std::span<const uint8_t> bytes, const std::string& name,
                                           std::vector<uint8_t>& pixels);

// Inflates the concatenated IDAT payloads. Nothing when a chunk lies outside
// the file bytes, the stream is corrupt or ends early, or bytes follow its end.
std::optional<std::vector<uint8_t>> InflateIdat(std::span<const PngIdatChunk> idats, const uint8_t* fileBytes,
                                                int32_t fileLength);

// Reverses the scanline filters of rows * (1 + width * channels) filtered bytes
// and replaces the block with width * rows RGBA pixels. False (block untouched)
// when the block is too short, channels is not 1 to 4, or a filter byte is above 4.
bool Unfilter(std::vector<uint8_t>& block, int32_t width, int32_t rows, int8_t channels);

// Inflates a whole zlib stream held in memory. Nothing when it is corrupt,
// ends early, or bytes follow its end.
std::optional<std::vector<uint8_t>> InflateBuffer(const uint8_t* bytes, int32_t length);

} // namespace zel

// Scanline kernels of the PNG codec: reversing one row's filter and expanding
// 8-bit samples to RGBA. The hot paths (3 and 4 bytes per pixel, which every
// room screen and palette uses) run on SSE2 where the target has it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zel::png {

inline constexpr uint8_t filterNone = 0;
inline constexpr uint8_t filterSub = 1;
inline constexpr uint8_t filterUp = 2;
inline constexpr uint8_t filterAverage = 3;
inline constexpr uint8_t filterPaeth = 4;

// Reverses `filter` over one row of rowBytes filtered bytes `src` into `dst`,
// with `prev` the unfiltered row above (all zeros for a first row) and bpp the
// bytes per pixel (1 to 4). dst may equal src; prev must not overlap dst.
// Returns false for a filter type above 4.
bool UnfilterRow(uint8_t filter, const uint8_t* src, const uint8_t* prev, uint8_t* dst, size_t rowBytes, unsigned bpp);

// Two consecutive rows, each given with its filter byte first: src1's row
// above is dst0. Rows that are both Paeth (the common case in real images)
// are unfiltered together, faster than one after the other.
bool UnfilterRowPair(const uint8_t* src0, const uint8_t* src1, const uint8_t* prev, uint8_t* dst0, uint8_t* dst1,
                     size_t rowBytes, unsigned bpp);

// Writes `pixels` RGBA pixels to dst from samples of 1 to 4 channels: grey g
// becomes (g, 0, 0, 255), grey + alpha (g, 0, 0, a), RGB (r, g, b, 255).
// dstStep is the distance in bytes between written pixels (4 for a whole row).
void ExpandToRgba(const uint8_t* samples, uint8_t* dst, size_t pixels, unsigned channels, size_t dstStep = 4);

} // namespace zel::png

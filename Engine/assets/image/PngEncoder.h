// The engine's PNG encoder, on zlib's deflate: a zel::PixelBuffer becomes
// 8-bit RGB or RGBA, one zlib stream at the default level, filter 0 (None) on
// every row, IDAT chunks of at most 65535 bytes. Used by the pack builder's
// image converter and zel::SavePng.
//
// The source is read with the buffer's own channel count; with alpha the
// output is RGBA (a 3-channel source gets alpha 255), without it RGB. On any
// failure the result is empty ("Could not encode PNG." on standard output),
// so a caller never writes a broken file.
#pragma once

#include "Engine/assets/image/Image.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zel {

std::vector<uint8_t> EncodePng(const PixelBuffer* buffer, bool alpha);

// Appends one filtered row at out + outPos: the filter byte 0 and width pixels
// of `channels` (3 or 4) samples taken from 3- or 4-byte source pixels at
// src + srcPos. Advances both positions.
void WritePngRow(uint8_t* out, const uint8_t* src, uint32_t width, uint8_t channels, uint8_t srcChannels,
                 size_t& outPos, size_t& srcPos);

// Deflates `input` as one zlib stream (default level) into out, which must hold
// deflateBound bytes or more; adds the stream's size to outLength. False (and
// "Could not encode PNG.") when the stream cannot be finished.
bool DeflateRows(const uint8_t* input, size_t inputLength, uint8_t* out, size_t capacity, size_t& outLength);

// Encodes and writes the buffer to `path`. Nothing is written when encoding
// fails; an unopenable path prints "'<path>' could not be opened for writing.".
bool SavePng(const PixelBuffer* buffer, const std::string& path, bool alpha);

} // namespace zel

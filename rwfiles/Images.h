// Pixel reads and the left-right mirror of decoded images, for the file
// library's writers of room and map images.
#pragma once

namespace zel {
class PixelBuffer;
struct Color32;
} // namespace zel

namespace nuv {

// Colour of pixel (x, y) as PixelBuffer::PixelOffset addresses it; alpha 255
// for a three-channel image. Outside the image: the pixel buffer's fatal error.
zel::Color32 ReadPixel(const zel::PixelBuffer& image, int x, int y);
// New four-channel image (owned by the caller) holding the left-right mirror.
zel::PixelBuffer* MirrorImage(const zel::PixelBuffer& image);

} // namespace nuv

// Fixed texts of the image containers and the PNG codec. The codec writes its
// lines straight to standard output (it also runs on worker threads, where the
// log would queue them); the containers report through the engine log.
#pragma once

namespace zel::messages::image {

// Pixel containers.
inline constexpr const char* pixelOutOfRange = "Pixel position out of range";
inline constexpr const char* pixelBufferTooLarge = "PixelBuffer size out of range";
inline constexpr const char* imageFromNullBuffer = "Image made from a null PixelBuffer";
inline constexpr const char* usesAlphaDisabled =
    "Image::UsesAlpha() code is commented out as it tacks on a couple kilobytes to the exe size (hehe)";
inline constexpr const char* as3ChannelStride = "Image->As3Channel() only works if the channel stride is 1.";
inline constexpr const char* as3ChannelChannels = "Image->As3Channel() only works if the source Image is 4 channel.";

// PNG decoder: "File '<name>' is ..." + " Err Code: " + code.
inline constexpr const char* pngCouldNotOpen = "Could not open '";
inline constexpr const char* pngFilePrefix = "File '";
inline constexpr const char* pngNotRecognized = "' is not a recognized type.";
inline constexpr const char* pngCorrupt = "' is corrupt or not recognizable.";
inline constexpr const char* pngErrCode = " Err Code: ";
inline constexpr const char* pngPaletted = "Paletted PNG not supported yet.";
inline constexpr const char* pngBitDepth = "Only 8-bit PNG supported, this one has bit depth ";
inline constexpr const char* pngColourType = "Unsupported PNG colour type ";
inline constexpr const char* pngTooLarge = "PNG dimensions too large: ";
inline constexpr const char* pngGenericName = "'Generic Image'";
inline constexpr const char* zlibInitFailed = "Fucked up\n";
inline constexpr int pngCodeNotPng = -1;
inline constexpr int pngCodeCorrupt = -2;

// PNG encoder.
inline constexpr const char* pngEncodeFailed = "Could not encode PNG.\n";
inline constexpr const char* pngOpenForWriting = "' could not be opened for writing.\n";

} // namespace zel::messages::image

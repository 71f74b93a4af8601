// Image and texture loaders (see ImageLoaders.h).
#include "Engine/assets/ImageLoaders.h"

#include "Engine/assets/image/PngDecoder.h"
#include "Engine/assets/pack/Messages.h"
#include "Engine/assets/pack/Resources.h"
#include "Engine/core/Log.h"

#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

namespace zel::Resources {

namespace {

// Stream lengths past the decoder's signed 32-bit range are handed on as -1,
// which it reports as corrupt.
int32_t DecoderLength(uint64_t length) {
  // For example, a 3,000,000,000-byte file becomes -1, because it is larger than the signed 32-bit
  // maximum of 2,147,483,647.
  return length > uint64_t(std::numeric_limits<int32_t>::max()) ? -1 : int32_t(length);
}

sptr<Image*> ImageFrom(std::unique_ptr<PixelBuffer> pixels) {
  if (!pixels) return {};
  return sptr<Image*>(new Image(std::move(pixels)));
}

// The whole file into `bytes`; false (reported as LoadDisk_Image reports it)
// when it cannot be opened, is past the decoder's range or reads short.
bool ReadDiskFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    PrintError(messages::pack::couldNotOpenPrefix + path.string() + messages::pack::couldNotOpenSuffix);
    return false;
  }
  // The length is found by seeking to the end; a failed tellg gives -1, which is treated as 0, and
  // clear resets any fail bits before the read.
  file.seekg(0, std::ios::end);
  const std::streamoff end = file.tellg();
  file.seekg(0);
  file.clear();
  const int32_t length = DecoderLength(end < 0 ? 0 : uint64_t(end));
  if (length < 0) {
    // The decoder is called only so that it reports the length in its usual way; its result is
    // ignored.
    DecodePng(file, length, 0, path.string()); // reports the length
    return false;
  }
  bytes.resize(size_t(length));
  file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(length));
  if (file.gcount() != std::streamsize(length)) {
    // The read flags are cleared so the decoder can report the short read by its usual path.
    file.clear();
    DecodePng(file, length, 0, path.string()); // reports the short read
    return false;
  }
  return true;
}

sptr<Texture*> TextureFrom(const sptr<Image*>& image, const uint8_t& filter, const TextureSettings* settings) {
  if (image == nullptr) return {};
  return TextureFromImage(*image, filter, settings);
}

} // namespace

sptr<Texture*> TextureFromImage(Image& image, const uint8_t& filter, const TextureSettings* settings) {
  // Only 8-bit RGBA images with a size that CheckTextureSize accepts become textures; any other
  // image is left unchanged and still owns its pixels.
  if (image.data == nullptr || image.channels != 4 || image.bytesPerChannel != 1 ||
      !CheckTextureSize(image.width, image.height))
    return {};
  // Ownership is handed over just before the texture adopts the block, so the image and the
  // texture never both free it.
  image.ownsData = false;
  return sptr<Texture*>(new Texture(image.data, static_cast<uint16_t>(image.width), static_cast<uint16_t>(image.height),
                                    filter, filter, settings));
}

sptr<Image*> Load_Image(const std::filesystem::path& path) {
  OpenedEntry entry;
  if (!OpenEntry(path, entry)) return {};
  return ImageFrom(DecodePng(entry.stream, DecoderLength(entry.size), entry.dataOffset, path.string()));
}

sptr<Texture*> Load_Texture(const std::filesystem::path& path, const uint8_t& filter, const TextureSettings* settings) {
  return TextureFrom(Load_Image(path), filter, settings);
}

sptr<Image*> LoadDisk_Image(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    PrintError(messages::pack::couldNotOpenPrefix + path.string() + messages::pack::couldNotOpenSuffix);
    return {};
  }
  file.seekg(0, std::ios::end);
  const std::streamoff end = file.tellg();
  file.seekg(0);
  file.clear();
  // A failed tellg becomes length 0, so the decoder sees an empty stream and reports it.
  const uint64_t length = end < 0 ? 0 : uint64_t(end);
  return ImageFrom(DecodePng(file, DecoderLength(length), 0, path.string()));
}

sptr<Texture*> LoadDisk_Texture(const std::filesystem::path& path, const uint8_t& filter,
                                const TextureSettings* settings) {
  return TextureFrom(LoadDisk_Image(path), filter, settings);
}

std::optional<PngHeaderInfo> DecodeDiskImageInto(const std::filesystem::path& path, ImageScratch& scratch) {
  if (!ReadDiskFile(path, scratch.file)) return std::nullopt;
  return DecodePngInto(std::span<const uint8_t>(scratch.file), path.string(), scratch.pixels);
}

sptr<Texture*> TextureFromPixelsReusing(std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                                        const uint8_t& filter, const TextureSettings* settings,
                                        const sptr<Texture*>& reuse) {
  // The span must hold at least width x height x 4 bytes. For example, 640 x 480 needs 1,228,800
  // bytes.
  if (!CheckTextureSize(width, height) || pixels.size() < size_t(width) * height * 4) return {};
  const auto w = static_cast<uint16_t>(width);
  const auto h = static_cast<uint16_t>(height);
  // reuse is tried first; if ReplacePixels refuses, such as for a different size, a new texture is
  // built instead.
  if (reuse.Get() && reuse->ReplacePixels(pixels.data(), w, h)) return reuse;
  // The pixels are copied because the span points into scratch, which the next load overwrites;
  // the texture takes the copy.
  auto* copy = new uint8_t[size_t(width) * height * 4];
  std::memcpy(copy, pixels.data(), size_t(width) * height * 4);
  return sptr<Texture*>(new Texture(copy, w, h, filter, filter, settings));
}

sptr<Texture*> LoadDisk_TextureReusing(const std::filesystem::path& path, const uint8_t& filter,
                                       const TextureSettings* settings, const sptr<Texture*>& reuse,
                                       ImageScratch& scratch) {
  const std::optional<PngHeaderInfo> header = DecodeDiskImageInto(path, scratch);
  if (!header) return {};
  return TextureFromPixelsReusing(scratch.pixels, header->width, header->height, filter, settings, reuse);
}

} // namespace zel::Resources

// Loaders of zel::Resources that return decoded images and textures, from the
// resource pack and from files on disk. They take the pack loaders' shared
// steps (normalised path, "not found" box, "Shaders" refusal) and differ only
// in turning the bytes into the asset: the PNG decoder makes an RGBA image,
// and a texture adopts that image's pixel block.
//
// Every loader returns an empty handle instead of failing: a missing or
// unreadable file is reported as the byte loaders report it, an undecodable
// PNG by the decoder, and a texture size the device or the texture staging
// buffer cannot take by an error line.
//
// Known limits: the image loaders may run on any thread; the texture loaders
// create GPU objects and so run on the main thread only.
#pragma once

#include "Engine/assets/Texture.h"
#include "Engine/assets/image/Image.h"
#include "Engine/assets/image/PngDecoder.h"
#include "Engine/core/Sptr.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace zel::Resources {

sptr<Image*> Load_Image(const std::filesystem::path& path);
// Load_Image made into a texture with `filter` for both filters.
sptr<Texture*> Load_Texture(const std::filesystem::path& path, const uint8_t& filter,
                            const TextureSettings* settings = nullptr);

sptr<Image*> LoadDisk_Image(const std::filesystem::path& path);
sptr<Texture*> LoadDisk_Texture(const std::filesystem::path& path, const uint8_t& filter,
                                const TextureSettings* settings = nullptr);

// The blocks a run of disk textures goes through: the file's bytes and the
// decoded pixels, kept by the caller from one load to the next.
struct ImageScratch {
  std::vector<uint8_t> file;
  std::vector<uint8_t> pixels;
};

// LoadDisk_Texture for a run of images of one size, such as room screens:
// the file and the decoded pixels go through `scratch`, and when `reuse` is a
// texture of the image's size its pixels are replaced (Texture::ReplacePixels)
// and `reuse` is returned, its filter and settings unchanged; otherwise a new
// texture with `filter` and `settings`. Empty, with `reuse` untouched, when
// the file cannot be read or decoded or its size cannot be a texture.
sptr<Texture*> LoadDisk_TextureReusing(const std::filesystem::path& path, const uint8_t& filter,
                                       const TextureSettings* settings, const sptr<Texture*>& reuse,
                                       ImageScratch& scratch);

// The two halves of LoadDisk_TextureReusing. DecodeDiskImageInto reads and
// decodes the file into `scratch` and may run on any thread: the image's
// size, or nothing (with the loaders' line). TextureFromPixelsReusing, on the
// main thread, makes the texture of `width` x `height` RGBA pixels as
// LoadDisk_TextureReusing does (null with an error line for a size the
// device or the staging buffer cannot take).
std::optional<PngHeaderInfo> DecodeDiskImageInto(const std::filesystem::path& path, ImageScratch& scratch);
sptr<Texture*> TextureFromPixelsReusing(std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                                        const uint8_t& filter, const TextureSettings* settings,
                                        const sptr<Texture*>& reuse);

// The texture the loaders build from a decoded image: null (with an error
// line) when its size cannot be a texture; otherwise the texture takes the
// image's pixel block over and the image no longer owns it.
sptr<Texture*> TextureFromImage(Image& image, const uint8_t& filter, const TextureSettings* settings);

} // namespace zel::Resources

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
#include "Engine/core/Sptr.h"

#include <cstdint>
#include <filesystem>

namespace zel::Resources {

sptr<Image*> Load_Image(const std::filesystem::path& path);
// Load_Image made into a texture with `filter` for both filters.
sptr<Texture*> Load_Texture(const std::filesystem::path& path, const uint8_t& filter,
                            const TextureSettings* settings = nullptr);

sptr<Image*> LoadDisk_Image(const std::filesystem::path& path);
sptr<Texture*> LoadDisk_Texture(const std::filesystem::path& path, const uint8_t& filter,
                                const TextureSettings* settings = nullptr);

// The texture the loaders build from a decoded image: null (with an error
// line) when its size cannot be a texture; otherwise the texture takes the
// image's pixel block over and the image no longer owns it.
sptr<Texture*> TextureFromImage(Image& image, const uint8_t& filter, const TextureSettings* settings);

} // namespace zel::Resources

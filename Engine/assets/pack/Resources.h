// Loaders of raw bytes and text from the resource pack and from disk, and the
// steps every pack loader shares (the lookup with its "not found" box and the
// refusal of the pack's "Shaders" folder). The loaders of images, textures,
// models and fonts follow the same steps in their own files.
//
// Loaders never throw for a missing or unreadable file: they report it and
// return an empty result. A path naming a pack folder is reported as not found.
// They keep no state and may run on any thread; a box is shown on the caller's.
#pragma once

#include "Engine/assets/pack/ResourcePack.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zel::Resources {

// The entry's bytes; empty when missing or below "Shaders".
std::vector<char> Load_Bytes(const std::filesystem::path& path);
// Load_Bytes without the "Shaders" refusal: for the shader loader only.
std::vector<char> Load_ShaderBytes(const std::filesystem::path& path);
// The entry's text with every CR LF turned into LF.
std::string Load_Text(const std::filesystem::path& path);
// True when the path names a file or folder of the pack (one trailing '/' is ignored).
bool Exists(const std::filesystem::path& path);

// A whole file from disk with CR LF turned into LF; empty when it cannot be read or is empty.
std::string LoadDisk_Text(const std::filesystem::path& path);

// False, after an error box, when the path lies in the pack's "Shaders" folder.
bool IsSafeToRead(const std::filesystem::path& path);

// The pack loaders' lookup without reading data (for asynchronous loads): on
// success the normalised path, the entry's size and the offset of its first
// data byte. A missing entry shows the "not found" box and gives false.
bool LocateFile(const std::filesystem::path& path, std::filesystem::path& normalisedPath, uint32_t& size,
                uint64_t& offset);

// An entry of the pack opened for reading: the shared steps of every pack
// loader (normalise the path, find the entry, show the "not found" box for a
// missing entry or a folder, refuse the "Shaders" folder unless asked not to)
// with the stream left at the first data byte. `size` is checked to lie
// within the pack, so a loader may allocate it.
struct OpenedEntry {
  std::string normalisedPath;
  std::ifstream stream;
  uint64_t dataOffset = 0;
  uint32_t size = 0;
};
bool OpenEntry(const std::filesystem::path& path, OpenedEntry& entry, bool refuseShaders = true);

} // namespace zel::Resources

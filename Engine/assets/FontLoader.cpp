// zel::BuildFontAtlas (CPU build plus the atlas texture) and the pack's font loader.
#include "Engine/assets/FontLoader.h"

#include "Engine/assets/detail/Messages.h"
#include "Engine/assets/Texture.h"
#include "Engine/assets/detail/FontAtlas.h"
#include "Engine/assets/pack/Resources.h"
#include "Engine/core/Config.h"
#include "Engine/core/Log.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace zel {

std::unique_ptr<Font> BuildFontAtlas(std::istream& stream, uint32_t& byteCount, float& pixelSize) {
  // byteCount is the entry's directory size; if the stream ends early, the missing bytes are
  // dropped instead of being read as zeros.
  std::vector<uint8_t> bytes(byteCount);
  stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const auto got = static_cast<size_t>(std::max<std::streamsize>(stream.gcount(), 0));
  if (got < bytes.size()) {
    PrintError(messages::assets::shortRead);
    bytes.resize(got);
  }

  fontatlas::AtlasData data = fontatlas::BuildAtlasData(bytes.data(), bytes.size(), pixelSize);
  // A null font means FreeType could not open the bytes or was never initialised; no texture is
  // made.
  if (!data.font) return nullptr;

  TextureSettings settings;
  settings.addressModeU = 0;
  settings.addressModeVW = 0;
  settings.borderColor = 1;
  settings.anisotropy = true;
  settings.readWrite = false;
  settings.mipmaps = Config::GetInt("fontMipmapsEnabled", 0, 1, 0) != 0;
  settings.mipLevels = 2;
  // The texture takes the pixel block over.
  data.pixels->ownsData = false;
  const uint8_t linear = textureFilterLinear;
  data.font->atlas = sptr<Texture*>(
      new Texture(data.pixels->data, fontatlas::pageSide, fontatlas::pageSide, linear, linear, &settings));
  // Atlas packing errors are not caught here; they reach the caller as std::runtime_error.
  return std::move(data.font);
}

void LoadDefaultFont() { SetDefaultFont(Resources::Load_Font(defaultFontPath)); }

} // namespace zel

namespace zel::Resources {

sptr<Font*> Load_Font(const std::filesystem::path& path) {
  OpenedEntry entry;
  if (!OpenEntry(path, entry)) return {};
  uint32_t size = entry.size;
  float pixelSize = fontPixelSize;
  try {
    // Only std::runtime_error is caught, which is how the packing reports that the atlas is full;
    // the message names the normalised pack path.
    return sptr<Font*>(BuildFontAtlas(entry.stream, size, pixelSize).release());
  } catch (const std::runtime_error& error) {
    PrintError(messages::assets::loadFailedPrefix + entry.normalisedPath + messages::assets::loadFailedInfix +
               error.what());
    return {};
  }
}

} // namespace zel::Resources

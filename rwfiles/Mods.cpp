#include "rwfiles/Mods.h"

#include "Engine/assets/image/PngDecoder.h"
#include "Engine/core/Log.h"
#include "Engine/core/Strings.h"
#include "rwfiles/Messages.h"
#include "rwfiles/Utilities.h"
#include "rwfiles/detail/Text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace nuv {

namespace fs = std::filesystem;

std::vector<ModEntry> ModList;
std::map<int, PaletteEntry> PaletteMap;
std::vector<int> PaletteNumbers;

namespace {

// Value of a `"key": "value"` piece: between the first two quotes after the
// first ':' (to the end without a closing quote; empty without an opening one).
std::optional<std::string> QuotedValue(const std::string& piece) {
  size_t colon = piece.find(':');
  if (colon == std::string::npos) return std::nullopt;
  size_t open = piece.find('"', colon + 1);
  if (open == std::string::npos) return std::string();
  size_t close = piece.find('"', open + 1);
  return piece.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// Directory entries in the platform's listing order; an unreadable folder
// gives none.
std::vector<fs::directory_entry> ListFolder(const fs::path& folder) {
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  return entries;
}

// Whether the image decoder can load the palette image at `path`, judged by
// its header (palettes saved with indexed colour or 16-bit samples cannot be
// decoded); reports the image when not.
bool PaletteDecodable(const fs::path& path) {
  std::array<uint8_t, 33> head{};
  size_t got = 0;
  if (std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose); file)
    got = std::fread(head.data(), 1, head.size(), file.get());
  std::optional<zel::PngHeaderInfo> header = zel::ReadPngHeader(std::span<const uint8_t>(head.data(), got));
  if (header && zel::IsDecodablePngKind(*header)) return true;
  if (!header) {
    detail::Report(messages::paletteSkippedPrefix, path.string(), messages::paletteNotPng);
  } else {
    detail::Report(messages::paletteSkippedPrefix, path.string(), messages::paletteKindPrefix,
                   std::to_string(header->colourType), messages::paletteKindMiddle, std::to_string(header->bitDepth),
                   messages::paletteKindSuffix);
  }
  return false;
}

} // namespace

ModInfo ReadModInfo(const std::string& json) {
  ModInfo info;
  std::vector<std::string> pieces = SplitString(json, ',', true);
  for (size_t i = 0; i < pieces.size() && !(info.hasId && info.hasName); ++i) {
    std::string piece = pieces[i];
    if (i == 0) {
      if (size_t brace = piece.find('{'); brace != std::string::npos) piece.erase(0, brace + 1);
      if (size_t feed = piece.find('\n'); feed != std::string::npos) piece.erase(0, feed + 1);
    }
    piece = zel::Trim(piece);
    if (piece.size() >= 4 && piece.compare(0, 4, "\"id\"") == 0) {
      if (std::optional<std::string> value = QuotedValue(piece)) {
        info.id = *value;
        info.hasId = true;
      }
    } else if (piece.size() >= 6 && piece.compare(0, 6, "\"name\"") == 0) {
      if (std::optional<std::string> value = QuotedValue(piece)) {
        info.name = *value;
        info.hasName = true;
      }
    }
  }
  return info;
}

void LoadMods(const fs::path& dataFolder) {
  ModList.push_back({"Rain World", "Rain World", dataFolder});

  // A game without a "mods" folder still gets its own palettes indexed.
  const fs::path modsFolder = detail::ResolvePath(fs::path(dataFolder.string() + "mods/"));
  for (const fs::directory_entry& entry : ListFolder(modsFolder)) {
    std::error_code ec;
    if (!entry.is_directory(ec)) continue;
    const fs::path info = detail::ResolvePath(entry.path() / "modinfo.json");
    if (!fs::is_regular_file(info, ec)) continue;
    std::optional<std::string> text = detail::ReadFile(info);
    if (!text) continue;
    // Like the text loader: a carriage return before a line feed is dropped.
    std::string json;
    json.reserve(text->size());
    for (size_t i = 0; i < text->size(); ++i)
      if (!((*text)[i] == '\r' && i + 1 < text->size() && (*text)[i + 1] == '\n')) json.push_back((*text)[i]);
    ModInfo mod = ReadModInfo(json);
    if (mod.hasId && mod.hasName) ModList.push_back({mod.name, mod.id, entry.path()});
  }

  for (size_t m = 0; m < ModList.size(); ++m) {
    std::error_code ec;
    const fs::path palettes = detail::ResolvePath(ModList[m].folder / "palettes/");
    if (!fs::is_directory(palettes, ec)) continue;
    for (const fs::directory_entry& entry : ListFolder(palettes)) {
      if (!entry.is_regular_file(ec)) continue;
      const std::string fileName = entry.path().filename().string();
      if (entry.path().extension().string() != ".png" || fileName.rfind("palette", 0) != 0) continue;
      std::string_view digits = std::string_view(fileName).substr(7);
      std::optional<int> number = detail::ReadInt(digits.substr(0, digits.find('.')));
      if (!number) continue;
      PaletteEntry palette(*number, static_cast<int>(m));
      if (!FileExists(GetPalettePath(palette), true) || !PaletteDecodable(GetPalettePath(palette))) continue;
      PaletteMap.try_emplace(*number, palette);
      PaletteNumbers.push_back(*number);
    }
  }
  std::sort(PaletteNumbers.begin(), PaletteNumbers.end());
}

PaletteEntry* FindPalette(int number) {
  auto it = PaletteMap.find(number);
  return it == PaletteMap.end() ? nullptr : &it->second;
}

fs::path GetPalettePath(const PaletteEntry& entry) {
  if (entry.y < 0 || static_cast<size_t>(entry.y) >= ModList.size())
    zel::FatalError("GetPalettePath: mod index " + std::to_string(entry.y) + " names no mod");
  const fs::path path =
      ModList[static_cast<size_t>(entry.y)].folder / "palettes" / ("palette" + std::to_string(entry.x) + ".png");
  return detail::ResolvePath(path);
}

} // namespace nuv

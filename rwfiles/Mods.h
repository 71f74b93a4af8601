// The game's data folder and the installed mods (folders of "mods/" with a
// modinfo.json holding an id and a name), and the index of their palette
// images ("palettes/palette<N>.png") by number. Filled once at start by
// LoadMods; read by the viewer's palette controls.
#pragma once

#include "Engine/core/Vector.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace nuv {

struct ModEntry {
  std::string name;
  std::string id;
  std::filesystem::path folder;
};

// x: palette number, y: index of the mod in ModList.
using PaletteEntry = zel::Vector2Int;

extern std::vector<ModEntry> ModList;
extern std::map<int, PaletteEntry> PaletteMap;
extern std::vector<int> PaletteNumbers;

// Appends mod 0 ("Rain World", dataFolder) and every mod of "<dataFolder>mods/",
// then indexes their palettes. The lists are not emptied first. A data folder
// without "mods/" gives mod 0 and its palettes only.
void LoadMods(const std::filesystem::path& dataFolder);
// The map entry for `number`, or null.
PaletteEntry* FindPalette(int number);
// <mod folder>/palettes/palette<number>.png, matched ignoring case where it
// exists; a modIndex that names no mod is a fatal error.
std::filesystem::path GetPalettePath(const PaletteEntry& entry);

// The id and name a modinfo.json text gives (both must be found for a mod).
struct ModInfo {
  bool hasId = false;
  bool hasName = false;
  std::string id;
  std::string name;
};
ModInfo ReadModInfo(const std::string& json);

} // namespace nuv

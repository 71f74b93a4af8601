#include "rwfiles/RoomSettings.h"

#include "Engine/core/Log.h"
#include "rwfiles/Instance.h"
#include "rwfiles/Messages.h"
#include "rwfiles/Room.h"
#include "rwfiles/Utilities.h"
#include "rwfiles/detail/Text.h"

#include <algorithm>

namespace nuv {

namespace fs = std::filesystem;

namespace {

constexpr int kNone = -1;

int SectionOf(std::string_view line) {
  for (int k = 0; k < 3; ++k)
    if (line.substr(0, kSectionPrefixes[k].size()) == kSectionPrefixes[k]) return k;
  return kNone;
}

std::string_view KeyOf(std::string_view line) { return line.substr(0, line.find(':')); }

std::string ValueOf(std::string_view line) {
  size_t colon = line.find(':');
  return colon == std::string_view::npos ? std::string() : detail::RemoveBlanks(line.substr(colon + 1));
}

} // namespace

RoomSettings::RoomSettings(Room* room) : owner(room) {}

void RoomSettings::Reset() {
  clouds = 0;
  palette = 0;
  effectColorA = 0;
  effectColorB = 0;
  fadePalette = 0;
  fadeAmounts.clear();
}

void RoomSettings::Clear() {
  headerText.clear();
  placedObjects.clear();
  ambientSounds.clear();
  triggers.clear();
  trailerText.clear();
  sectionPresent = {};
  for (std::string& text : supersededText) text.clear();
  loaded = false;
}

void RoomSettings::LoadTemplate(const std::string& templateName) {
  std::string folder = owner ? owner->regionFolder.string() : std::string();
  Parse(fs::path(folder + templateName + ".txt"), true, nullptr);
}

void RoomSettings::Parse(const fs::path& file, bool templateMode, const Instance* instance) {
  Reset();
  if (!FileExists(file, true)) return;

  if (!templateMode && instance) {
    fs::path properties = instance->regionFolder / "properties.txt";
    if (FileExists(properties, false)) {
      zel::PrintSuccess(detail::ResolvePath(properties).string());
      Parse(properties, true, nullptr);
    }
  }

  std::optional<std::string> text = detail::ReadFile(detail::ResolvePath(file));
  if (!text) {
    zel::PrintError(messages::couldNotOpenPrefix + file.string() + messages::couldNotOpenSuffix);
    return;
  }
  const std::vector<std::string_view> lines = detail::Lines(*text, true);
  const int count = static_cast<int>(lines.size());

  // Last line of each section; a section written twice counts once, last.
  int section[3] = {kNone, kNone, kNone};
  for (int i = 0; i < count; ++i)
    if (int k = SectionOf(lines[static_cast<size_t>(i)]); k != kNone) section[k] = i;
  int first = count;
  int last = kNone;
  for (int k : section)
    if (k != kNone) {
      first = std::min(first, k);
      last = std::max(last, k);
    }

  if (!templateMode) {
    for (int i = 0; i < first; ++i) headerText.append(lines[static_cast<size_t>(i)]).append("\n");
    // Lines after the last section, and any stray line between two sections,
    // go back into the file after the sections.
    for (int i = first + 1; i < count; ++i) {
      std::string_view line = lines[static_cast<size_t>(i)];
      const int kind = SectionOf(line);
      if (kind == kNone) trailerText.append(line).append("\n");
      else if (i != section[kind]) supersededText[static_cast<size_t>(kind)].append(line).append("\n");
    }
    for (int k = 0; k < 3; ++k) sectionPresent[static_cast<size_t>(k)] |= section[k] != kNone;
    if (last != kNone) {
      std::array<SectionKind, 3> order = {SectionKind::PlacedObjects, SectionKind::AmbientSounds,
                                          SectionKind::Triggers};
      std::stable_sort(order.begin(), order.end(), [&](SectionKind a, SectionKind b) {
        int ia = section[static_cast<int>(a)], ib = section[static_cast<int>(b)];
        return (ia == kNone ? count : ia) < (ib == kNone ? count : ib);
      });
      sectionOrder = order;
    }

    for (int i = 0; i < first; ++i) {
      std::string_view line = lines[static_cast<size_t>(i)];
      if (line.find(':') == std::string_view::npos || KeyOf(line) != "Template") continue;
      std::string name = ToLower(ValueOf(line));
      if (!name.empty() && name != "none") {
        zel::PrintSuccess(messages::templateFound + name);
        LoadTemplate(name);
      }
      break;
    }
  }

  for (std::string_view line : lines) {
    std::string_view key = KeyOf(line);
    if (key == "Palette") {
      palette = detail::ReadInt(ValueOf(line)).value_or(0);
    } else if (key == "EffectColorA") {
      effectColorA = detail::ReadInt(ValueOf(line)).value_or(0);
    } else if (key == "EffectColorB") {
      effectColorB = detail::ReadInt(ValueOf(line)).value_or(0);
    } else if (key == "Clouds") {
      clouds = detail::ReadFloat(ValueOf(line)).value_or(0.25f);
    } else if (key == "FadePalette") {
      std::string value = ValueOf(line);
      std::vector<std::string_view> pieces = detail::Split(value, ',', true);
      // The file's own amounts replace those of properties.txt or the template, as its other keys do.
      fadeAmounts.clear();
      for (size_t i = 0; i < pieces.size(); ++i) {
        if (i == 0) fadePalette = detail::ReadInt(pieces[0]).value_or(0);
        else fadeAmounts.push_back(detail::ReadFloat(pieces[i]).value_or(0));
      }
    }
  }

  std::vector<PlacedObject>* lists[3] = {&placedObjects, &ambientSounds, &triggers};
  for (int k = 0; k < 3; ++k)
    if (section[k] != kNone) ReadSection(static_cast<SectionKind>(k), lines[static_cast<size_t>(section[k])], *lists[k]);
}

std::string RoomSettings::ToText() const {
  std::string text = headerText;
  const std::vector<PlacedObject>* lists[3] = {&placedObjects, &ambientSounds, &triggers};
  for (SectionKind kind : sectionOrder) {
    const size_t k = static_cast<size_t>(kind);
    text += supersededText[k];
    if (!lists[k]->empty() || sectionPresent[k]) text += WriteSection(kind, *lists[k]);
  }
  text += trailerText;
  return text;
}

void Room::LoadSettings(const Instance* instance) {
  settings.Parse(fs::path(roomFolder.string() + name + "_settings.txt"), false, instance);
  settings.loaded = true;
}

void Room::WriteSettings(const fs::path& outputFolder) const {
  if (!settings.loaded) return;
  const fs::path path = outputFolder.string() + TypeFolder() + name + "_settings.txt";
  detail::WriteFile(detail::ResolvePath(path), settings.ToText());
}

} // namespace nuv

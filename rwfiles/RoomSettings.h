// The settings part of a room: palette, effect colours, clouds, fade palette
// and the placed-object sections, read from the room's "_settings.txt", the
// region's "properties.txt" and a settings template (same line format), and
// written back with everything the reader did not interpret kept as text.
#pragma once

#include "rwfiles/PlacedObject.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace nuv {

class Room;
class Instance;

class RoomSettings {
public:
  explicit RoomSettings(Room* owner);

  // Reads one file into this part (template mode: numbers and sections only,
  // used for properties.txt and templates). A missing file changes nothing
  // beyond the reset of the numbers.
  void Parse(const std::filesystem::path& file, bool templateMode, const Instance* instance);
  // Parses "<room's regionFolder><templateName>.txt" in template mode.
  void LoadTemplate(const std::string& templateName);
  // Numbers back to 0 and no fade amounts; lists and texts stay.
  void Reset();
  // Texts and lists emptied, loaded false.
  void Clear();
  // The settings file's text as WriteSettings writes it.
  std::string ToText() const;

  Room* owner = nullptr;
  float clouds = 0;
  int palette = 0;
  int effectColorA = 0;
  int effectColorB = 0;
  int fadePalette = 0;
  std::vector<float> fadeAmounts;
  bool loaded = false;
  std::vector<PlacedObject> placedObjects;
  std::vector<PlacedObject> ambientSounds;
  std::vector<PlacedObject> triggers;
  std::string headerText;  // lines before the first section line
  std::string trailerText; // lines after the last one (and any between them)
  // Per section kind: the room file had its line (an empty one is written
  // back too), and earlier lines of the same section after the first section
  // line, which do not count and are written just before the one that does.
  std::array<bool, 3> sectionPresent = {};
  std::array<std::string, 3> supersededText;
  // The order the room file had its section lines in; the writer keeps it.
  std::array<SectionKind, 3> sectionOrder = {SectionKind::PlacedObjects, SectionKind::AmbientSounds,
                                             SectionKind::Triggers};
};

} // namespace nuv

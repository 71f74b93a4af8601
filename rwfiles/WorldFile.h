// A region's world file (world_<region>.txt): its rooms with connections and
// tags, and the creatures that spawn in them. Read into lists an editor can
// change and written back; every line the reader does not turn into a record
// (the text before "ROOMS" such as a CONDITIONAL LINKS section, comments,
// empty lines, the text after the creature section) is kept and written back
// where it stood, and every record is written as its line was read while it
// still holds what that line says (only edited records take the writer's
// form), so a file read and written back is unchanged.
#pragma once

#include "rwfiles/detail/Layout.h"

#include <filesystem>
#include <string>
#include <vector>

namespace nuv {

struct WorldRoom {
  std::string name;                     // blanks removed
  std::string tag;                      // text after the second ':', as written
  std::vector<std::string> connections; // blanks removed
  std::string source;                   // the line as read; empty for a new record
};

struct SpawnEntry {
  int den = -1;         // -1: the entry names no den
  std::string creature; // text after the den and '-'
};

struct SpawnLine {
  std::string room;
  int den = -1;       // lineage lines only
  std::string prefix; // text the writer puts before the entries
  std::vector<SpawnEntry> entries;
  std::string source; // the line as read; empty for a new record
};

class WorldFile {
public:
  // A missing file prints "FAILED TO FIND WORLD FILE" and changes nothing.
  void Read(const std::filesystem::path& path);
  // Refused (with a printed line) unless a read completed.
  void Write(const std::filesystem::path& path) const;
  // The file's text as Write writes it.
  std::string ToText() const;

  bool loaded = false;
  std::vector<WorldRoom> rooms;
  std::string rest; // text after the line "END CREATURES"
  std::vector<SpawnLine> spawnLines;
  std::vector<SpawnLine> lineageLines;

  // Layout kept for the writer.
  std::string head;    // text before the "ROOMS" line
  std::string between; // text between "END ROOMS" and "CREATURES"
  bool hasRooms = false;
  bool hasCreatures = false;
  std::string roomsHeader = "ROOMS";         // the "ROOMS" line as read
  std::string creaturesHeader = "CREATURES"; // the "CREATURES" line as read
  // The file's line end: "\n", "\r\n", or "\r" for old Mac files.
  std::string lineEnd = "\n";
  detail::Layout roomLayout;     // kind 0: rooms
  detail::Layout creatureLayout; // kind 0: spawn lines, kind 1: lineage lines
};

} // namespace nuv

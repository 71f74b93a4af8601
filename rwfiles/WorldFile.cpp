#include "rwfiles/WorldFile.h"

#include "rwfiles/Messages.h"
#include "rwfiles/Utilities.h"
#include "rwfiles/detail/Text.h"

namespace nuv {

namespace fs = std::filesystem;

namespace {

// Reads one line at `pos` (advancing past its line feed).
std::string_view NextLine(std::string_view text, size_t& pos) {
  size_t end = text.find('\n', pos);
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(pos, end - pos);
  pos = end < text.size() ? end + 1 : end;
  return line;
}

// Offset of the first line at or after `from` that starts with `word`.
size_t FindLineStarting(std::string_view text, size_t from, std::string_view word) {
  for (size_t pos = from; pos < text.size();) {
    size_t start = pos;
    std::string_view line = NextLine(text, pos);
    if (line.substr(0, word.size()) == word) return start;
  }
  return std::string_view::npos;
}

// Empty lines and comments stay text.
bool IsNote(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos || line.substr(0, 2) == "//";
}

WorldRoom ReadRoom(std::string_view line) {
  WorldRoom room;
  room.source = std::string(line);
  std::vector<std::string_view> fields = detail::Split(line, ':', false);
  if (!fields.empty()) room.name = detail::RemoveBlanks(fields[0]);
  if (fields.size() > 1)
    for (std::string_view piece : detail::Split(fields[1], ',', false))
      room.connections.push_back(detail::RemoveBlanks(piece));
  if (fields.size() > 2) room.tag = std::string(fields[2]);
  return room;
}

// Field at `pos` up to the next ':' (the rest of the line without one).
std::string_view NextField(std::string_view line, size_t& pos) {
  size_t end = line.find(':', pos);
  std::string_view field = line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
  pos = end == std::string_view::npos ? line.size() : end + 1;
  return field;
}

// `quiet` leaves unreadable dens unreported (the writer reads a kept line
// again to see whether its record was edited).
SpawnLine ReadCreatureLine(std::string_view line, bool& lineage, bool quiet = false) {
  SpawnLine spawn;
  spawn.source = std::string(line);
  size_t pos = 0;
  std::string_view first = NextField(line, pos);
  lineage = false;
  if (first.size() > 6) {
    std::string compact = detail::RemoveBlanks(first);
    lineage = compact.size() >= 7 && compact.compare(compact.size() - 7, 7, "LINEAGE") == 0;
  }
  if (lineage) {
    spawn.prefix = std::string(first) + ": ";
    spawn.room = detail::RemoveBlanks(NextField(line, pos));
    std::optional<int> den = detail::ReadInt(NextField(line, pos));
    if (!den && !quiet) detail::Report(messages::lineageDenParse);
    spawn.den = den.value_or(0);
  } else {
    spawn.room = std::string(detail::TrimTrailingBlanks(first));
    spawn.prefix = spawn.room + " : ";
  }
  int den = -1;
  for (std::string_view piece : detail::Split(line.substr(pos), ',', false)) {
    if (piece.empty()) continue;
    if (piece.front() == ' ') piece.remove_prefix(1);
    SpawnEntry entry;
    size_t dash = piece.find('-');
    if (!lineage && dash != std::string_view::npos) {
      std::optional<int> number = detail::ReadInt(piece.substr(0, dash));
      if (!number && !quiet) detail::Report(messages::spawnDenParse);
      den = number.value_or(0);
      piece.remove_prefix(dash + 1);
    }
    entry.den = lineage ? -1 : den;
    entry.creature = std::string(piece);
    spawn.entries.push_back(std::move(entry));
  }
  return spawn;
}

// A record is written as its line was read while it still holds what that
// line says: the writer's form would drop a trailing ',' of a spawn line and
// the blanks around a connection name, which the records do not keep.
bool SameRoom(const WorldRoom& a, const WorldRoom& b) {
  return a.name == b.name && a.tag == b.tag && a.connections == b.connections;
}

bool SameCreatureLine(const SpawnLine& a, const SpawnLine& b) {
  if (a.room != b.room || a.den != b.den || a.prefix != b.prefix || a.entries.size() != b.entries.size()) return false;
  for (size_t i = 0; i < a.entries.size(); ++i)
    if (a.entries[i].den != b.entries[i].den || a.entries[i].creature != b.entries[i].creature) return false;
  return true;
}

bool Unedited(const WorldRoom& room) { return !room.source.empty() && SameRoom(ReadRoom(room.source), room); }

bool Unedited(const SpawnLine& spawn, bool asLineage) {
  if (spawn.source.empty()) return false;
  bool lineage = false;
  const SpawnLine read = ReadCreatureLine(spawn.source, lineage, true);
  return lineage == asLineage && SameCreatureLine(read, spawn);
}

// Written so that it reads back as the same record: a tag without
// connections keeps an empty connection field before it ("A :: TAG"), a room
// of an empty name and nothing else is a lone ':' (an empty line would be no
// room at all), and a name that begins with "//" (read from " // x", whose
// blanks the name drops) gets a leading blank so it is not taken for a comment.
std::string RoomText(const WorldRoom& room) {
  if (Unedited(room)) return room.source;
  std::string text = room.name.starts_with("//") ? " " + room.name : room.name;
  for (size_t i = 0; i < room.connections.size(); ++i) text += (i ? ", " : " : ") + room.connections[i];
  if (!room.tag.empty()) text += (room.connections.empty() ? " ::" : " :") + room.tag;
  if (text.find_first_not_of(" \t") == std::string::npos) text += ":";
  return text;
}

// A line without entries ends at its last ':', so that no empty entry
// appears when it is read back.
std::string WithoutEntries(std::string text) {
  return std::string(detail::TrimTrailingBlanks(text));
}

std::string SpawnText(const SpawnLine& spawn) {
  if (Unedited(spawn, false)) return spawn.source;
  if (spawn.entries.empty()) return WithoutEntries(spawn.prefix);
  std::string text = spawn.prefix;
  for (size_t i = 0; i < spawn.entries.size(); ++i) {
    if (i) text += ", ";
    // An entry without a den is written as read, without a made-up "-1-".
    if (spawn.entries[i].den >= 0) text += std::to_string(spawn.entries[i].den) + "-";
    text += spawn.entries[i].creature;
  }
  return text;
}

std::string LineageText(const SpawnLine& lineage) {
  if (Unedited(lineage, true)) return lineage.source;
  std::string text = lineage.prefix + lineage.room + " : " + std::to_string(lineage.den) + " : ";
  if (lineage.entries.empty()) return WithoutEntries(text);
  for (size_t i = 0; i < lineage.entries.size(); ++i) text += (i ? ", " : "") + lineage.entries[i].creature;
  return text;
}

} // namespace

void WorldFile::Read(const fs::path& path) {
  if (!FileExists(path, false)) {
    detail::Report(messages::worldMissing);
    return;
  }
  std::optional<std::string> raw = detail::ReadFile(detail::ResolvePath(path));
  if (!raw) {
    detail::Report(messages::worldMissing);
    return;
  }
  // Every line end (line feed, carriage return and line feed, or a lone
  // carriage return) becomes a line feed; the writer puts the file's own back.
  const bool hasFeed = raw->find('\n') != std::string::npos;
  lineEnd = raw->find("\r\n") != std::string::npos ? "\r\n" : !hasFeed && raw->find('\r') != std::string::npos ? "\r" : "\n";
  std::string normalised;
  normalised.reserve(raw->size());
  for (size_t i = 0; i < raw->size(); ++i) {
    const char c = (*raw)[i];
    if (c != '\r') normalised.push_back(c);
    else if (i + 1 == raw->size() || (*raw)[i + 1] != '\n') normalised.push_back('\n');
  }
  const std::string_view text = normalised;

  size_t pos = 0;
  const size_t roomsAt = FindLineStarting(text, 0, "ROOMS");
  hasRooms = roomsAt != std::string_view::npos;
  if (hasRooms) {
    head = std::string(text.substr(0, roomsAt));
    pos = roomsAt;
    roomsHeader = std::string(NextLine(text, pos));
    while (pos < text.size()) {
      std::string_view line = NextLine(text, pos);
      if (line == "END ROOMS") break;
      if (IsNote(line)) {
        roomLayout.AddNote(std::string(line));
      } else {
        roomLayout.AddRecord(0, rooms.size());
        rooms.push_back(ReadRoom(line));
      }
    }
  }

  detail::Report(messages::gettingCreatures);

  const size_t creaturesAt = FindLineStarting(text, pos, "CREATURES");
  hasCreatures = creaturesAt != std::string_view::npos;
  if (!hasCreatures) {
    if (!hasRooms) head = std::string(text);
    else rest = std::string(text.substr(pos));
  } else {
    (hasRooms ? between : head) = std::string(text.substr(pos, creaturesAt - pos));
    pos = creaturesAt;
    creaturesHeader = std::string(NextLine(text, pos));
    while (pos < text.size()) {
      std::string_view line = NextLine(text, pos);
      if (line == "END CREATURES") break;
      if (IsNote(line)) {
        creatureLayout.AddNote(std::string(line));
        continue;
      }
      bool lineage = false;
      SpawnLine spawn = ReadCreatureLine(line, lineage);
      std::vector<SpawnLine>& list = lineage ? lineageLines : spawnLines;
      creatureLayout.AddRecord(lineage ? 1 : 0, list.size());
      list.push_back(std::move(spawn));
    }
    rest = std::string(text.substr(pos));
  }
  loaded = true;
}

std::string WorldFile::ToText() const {
  std::string text = head;
  auto note = [&](const std::string& line) { text += line + "\n"; };
  if (hasRooms || !rooms.empty()) {
    text += roomsHeader + "\n";
    roomLayout.Walk({rooms.size(), 0}, note, [&](int, size_t i) { text += RoomText(rooms[i]) + "\n"; });
    text += "END ROOMS\n";
  }
  text += between;
  if (hasCreatures || !spawnLines.empty() || !lineageLines.empty()) {
    text += creaturesHeader + "\n";
    creatureLayout.Walk({spawnLines.size(), lineageLines.size()}, note, [&](int kind, size_t i) {
      text += (kind == 0 ? SpawnText(spawnLines[i]) : LineageText(lineageLines[i])) + "\n";
    });
    text += "END CREATURES\n";
  }
  text += rest;
  if (lineEnd == "\n") return text;
  std::string converted;
  converted.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') converted += lineEnd;
    else converted.push_back(c);
  }
  return converted;
}

void WorldFile::Write(const fs::path& path) const {
  if (!loaded) {
    detail::Report(messages::worldNotLoaded);
    return;
  }
  detail::WriteFile(detail::ResolvePath(path), ToText());
}

} // namespace nuv

#include "rwfiles/MapFile.h"

#include "rwfiles/Messages.h"
#include "rwfiles/Utilities.h"
#include "rwfiles/detail/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace nuv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kConnection = "Connection:";

int ReadMapInt(std::string_view text) {
  std::optional<int> value = detail::ReadInt(text);
  if (!value) detail::Report(messages::mapIntParse);
  return value.value_or(0);
}

// Nothing when the line names fewer than two rooms: its numbers would be
// written where the names go and read back as names.
std::optional<MapConnection> ReadConnection(std::string_view line) {
  MapConnection c;
  std::string_view body = line.substr(kConnection.size());
  if (!body.empty() && body.front() == ' ') body.remove_prefix(1);
  std::vector<std::string_view> pieces = detail::Split(body, ',', true);
  if (pieces.size() < 2) return std::nullopt;
  int* numbers[] = {&c.xA, &c.yA, &c.xB, &c.yB, &c.directionA, &c.directionB};
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i == 0) c.roomA = std::string(pieces[0]);
    else if (i == 1) c.roomB = std::string(pieces[1]);
    else if (int value = ReadMapInt(pieces[i]); i - 2 < 6) *numbers[i - 2] = value;
  }
  return c;
}

// The texts of the four position fields and the layer field of a room line
// as read (empty where the field is absent or empty).
using NumberTexts = std::array<std::string_view, 5>;

// Fields of either form: "><" between them (a leading '<' dropped from each),
// or, in the older form without "><", ','. Nothing (and the field reported)
// when a position or the layer is not a number.
std::optional<MapRoom> ReadRoom(std::string_view line, size_t colon, NumberTexts* texts = nullptr) {
  MapRoom room;
  room.source = std::string(line);
  room.name = std::string(line.substr(0, colon));
  const std::string_view body = line.substr(colon + 1);
  room.commaForm = body.find("><") == std::string_view::npos && body.find(',') != std::string_view::npos;
  std::vector<std::string_view> fields = detail::Split(body, room.commaForm ? ',' : '>', false);
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string_view field = fields[i];
    if (!room.commaForm && !field.empty() && field.front() == '<') field.remove_prefix(1);
    if (i > 5) {
      // The fields after the subregion are kept as they stand: joining the
      // split pieces again would drop a trailing empty field at every read.
      room.extraFields = std::string(body.substr(static_cast<size_t>(field.data() - body.data())));
      break;
    }
    if (field.empty()) continue;
    if (i == 5) {
      room.subregion = std::string(field);
      continue;
    }
    if (texts != nullptr) (*texts)[i] = field.substr(std::min(field.find_first_not_of(" \t"), field.size()));
    std::optional<float> value = detail::ReadFloat(field);
    if (!value) {
      detail::Report(messages::mapFloatParsePrefix, field, messages::mapFloatKeptSuffix);
      return std::nullopt;
    }
    float v = *value;
    switch (i) {
    case 0: room.positionA.x = v; break;
    case 1: room.positionA.y = v; break;
    case 2: room.positionB.x = v; break;
    case 3: room.positionB.y = v; break;
    case 4: room.layer = std::isfinite(v) && std::fabs(v) < 2e9f ? static_cast<int>(v) : 0; break;
    default: break;
    }
  }
  return room;
}

// The line as read while the record holds what it says; otherwise the
// writer's form, with each number the record still holds written as read.
std::string RoomLine(const MapRoom& r) {
  NumberTexts texts;
  std::optional<MapRoom> read;
  if (const size_t colon = r.source.find(':'); colon != std::string::npos) read = ReadRoom(r.source, colon, &texts);
  const float now[4] = {r.positionA.x, r.positionA.y, r.positionB.x, r.positionB.y};
  bool keepText[5] = {};
  if (read) {
    const float then[4] = {read->positionA.x, read->positionA.y, read->positionB.x, read->positionB.y};
    bool unchanged = r.layer == read->layer && r.name == read->name && r.subregion == read->subregion &&
                     r.extraFields == read->extraFields && r.commaForm == read->commaForm;
    for (size_t i = 0; i < 4; ++i) {
      const bool same = std::memcmp(&now[i], &then[i], sizeof(float)) == 0; // -0 is not 0 here
      unchanged = unchanged && same;
      keepText[i] = same && !texts[i].empty();
    }
    if (unchanged) return r.source;
    keepText[4] = r.layer == read->layer && !texts[4].empty();
  }
  const std::string sep = r.commaForm ? "," : "><";
  std::string text = r.name + ": ";
  for (size_t i = 0; i < 4; ++i)
    text += (keepText[i] ? std::string(texts[i]) : detail::FormatFloat(now[i])) + sep;
  text += (keepText[4] ? std::string(texts[4]) : std::to_string(r.layer)) + sep;
  return text + r.subregion + (r.extraFields.empty() ? "" : sep + r.extraFields);
}

std::string ConnectionLine(const MapConnection& c) {
  std::string text = "Connection: " + c.roomA + "," + c.roomB;
  for (int v : {c.xA, c.yA, c.xB, c.yB, c.directionA, c.directionB}) text += "," + std::to_string(v);
  return text;
}

// Mirrored coordinates of extreme values stay within int.
int ClampToInt(long long value) {
  return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Left and right swap; a code outside 0..3 is left as it is.
int MirrorDirection(int code) {
  static constexpr int table[4] = {2, 1, 0, 3};
  return code >= 0 && code < 4 ? table[code] : code;
}

} // namespace

void MapFile::Read(const fs::path& path) {
  if (!FileExists(path, false)) return;
  std::optional<std::string> text = detail::ReadFile(detail::ResolvePath(path));
  if (!text) return;
  bool complete = true;
  detail::ForEachLine(*text, true, [&](std::string_view line) {
    if (!complete) return;
    if (line.substr(0, 2) == "//") {
      layout.AddNote(std::string(line));
    } else if (line.size() > 10 && line.substr(0, kConnection.size()) == kConnection) {
      if (std::optional<MapConnection> connection = ReadConnection(line)) {
        layout.AddRecord(1, connections.size());
        connections.push_back(std::move(*connection));
      } else {
        detail::Report(messages::mapConnectionEntry, line, messages::mapKeptSuffix);
        layout.AddNote(std::string(line));
      }
    } else if (size_t colon = line.find(':'); colon == std::string_view::npos) {
      detail::Report(messages::mapRoomEntry);
      complete = false;
    } else if (std::optional<MapRoom> room = ReadRoom(line, colon)) {
      layout.AddRecord(0, rooms.size());
      rooms.push_back(std::move(*room));
    } else {
      layout.AddNote(std::string(line));
    }
  });
  if (complete) loaded = true;
}

std::string MapFile::ToText() const {
  std::string text;
  layout.Walk(
      {rooms.size(), connections.size()}, [&](const std::string& note) { text += note + "\n"; },
      [&](int kind, size_t i) { text += (kind == 0 ? RoomLine(rooms[i]) : ConnectionLine(connections[i])) + "\n"; });
  return text;
}

void MapFile::Write(const fs::path& path) const {
  if (!loaded) return;
  detail::WriteFile(detail::ResolvePath(path), ToText());
}

void MapFile::ReadDimensions(const fs::path& path, int mapWidth, int mapHeight) {
  width = mapWidth;
  height = mapHeight;
  if (!FileExists(path, false)) return;
  std::optional<std::string> text = detail::ReadFile(detail::ResolvePath(path));
  if (!text) return;
  detail::ForEachLine(*text, true, [&](std::string_view line) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    RoomDimensions d;
    d.name = std::string(line.substr(0, colon));
    int* numbers[] = {&d.position.x, &d.position.y, &d.size.x, &d.size.y};
    std::vector<std::string_view> pieces = detail::Split(line.substr(colon + 1), ',', false);
    for (size_t i = 0; i < pieces.size(); ++i) {
      int value = ReadMapInt(pieces[i]);
      if (i < 4) *numbers[i] = value;
    }
    dimensions.push_back(std::move(d));
  });
  dimensionsLoaded = true;
}

void MapFile::WriteDimensions(const fs::path& path) const {
  if (!dimensionsLoaded) return;
  std::string text;
  for (const RoomDimensions& d : dimensions)
    text += d.name + ": " + std::to_string(d.position.x) + "," + std::to_string(d.position.y) + "," +
            std::to_string(d.size.x) + "," + std::to_string(d.size.y) + "\n";
  detail::WriteFile(detail::ResolvePath(path), text);
}

RoomDimensions* MapFile::FindDimensions(const std::string& roomName) {
  for (RoomDimensions& d : dimensions)
    if (d.name == roomName) return &d;
  return nullptr;
}

void MapFile::Mirror() {
  if (!loaded) {
    detail::Report(messages::mapNotLoaded);
    return;
  }
  // Width of a room from its dimension record; a room without one counts as
  // 48 by 35 and is reported (gates quietly).
  auto roomWidth = [&](const std::string& name, auto&& report) {
    if (const RoomDimensions* d = FindDimensions(name)) return d->size.x;
    if (name.rfind("GATE", 0) != 0) report();
    return 48;
  };
  for (MapRoom& room : rooms) {
    int w = roomWidth(room.name, [&] { detail::Report(messages::mapNoDimensionsPrefix, room.name, " ]\n"); });
    room.positionA.x = -room.positionA.x;
    room.positionB.x = static_cast<float>(width / 2) - room.positionB.x + static_cast<float>(w);
  }
  for (MapConnection& c : connections) {
    auto missing = [] { detail::Report(messages::mapRoomNotFound); };
    int wA = roomWidth(c.roomA, missing);
    int wB = roomWidth(c.roomB, missing);
    c.xA = ClampToInt(static_cast<long long>(wA) - 1 - c.xA);
    c.xB = ClampToInt(static_cast<long long>(wB) - 1 - c.xB);
    c.directionA = MirrorDirection(c.directionA);
    c.directionB = MirrorDirection(c.directionB);
  }
  for (RoomDimensions& d : dimensions)
    d.position.x = ClampToInt(static_cast<long long>(width) - d.position.x - d.size.x);
}

} // namespace nuv

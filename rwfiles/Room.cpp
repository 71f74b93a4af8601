// Room geometry: reading, writing and the character map. The reader works on
// string views of the whole file: one pass finds the line ends, the tile line
// is found by counting '|' per line, and only the tile line is parsed further.
#include "rwfiles/Room.h"

#include "Engine/core/Log.h"
#include "rwfiles/Instance.h"
#include "rwfiles/Messages.h"
#include "rwfiles/Utilities.h"
#include "rwfiles/detail/Scan.h"
#include "rwfiles/detail/Text.h"

#include <charconv>
#include <stdexcept>

namespace nuv {

namespace fs = std::filesystem;

// ---- tiles ------------------------------------------------------------------

void Tile::Push(uint8_t value) {
  if (count >= 5) throw std::runtime_error(messages::tooManyTileValues);
  values[count++] = value;
}

uint8_t Tile::Get(uint8_t i) const {
  if (i >= 5 || i >= count) throw std::out_of_range(messages::tileValueRange);
  return values[i];
}

int Tile::GetFlags() const {
  int flags = 0;
  if (count == 0) return 0;
  switch (values[0]) {
  case 1: flags |= Solid; break;
  case 2: flags |= Geometry2; break;
  case 3: flags |= Geometry3; break;
  case 4: flags |= Geometry4; break;
  default: break;
  }
  for (int i = 1; i < count; ++i) {
    switch (values[i]) {
    case 1: flags |= BeamVertical; break;
    case 2: flags |= BeamHorizontal; break;
    case 3: flags |= Feature3; break;
    case 4: flags |= Feature4; break;
    case 5: flags |= Feature5; break;
    case 9: flags |= Feature9; break;
    case 10: flags |= Feature10; break;
    default: break;
    }
  }
  return flags;
}

void RoomGeometry::Clear() {
  tiles.reset();
  tileCount = 0;
  cameras.clear();
  headerLines.clear();
  trailerLines.clear();
  emptyTileLine.clear();
  tileLineEnd = "\n";
  loaded = false;
}

// ---- room -------------------------------------------------------------------

Room::Room() : settings(this) {}

Room::~Room() {
  geometry.Clear();
  FreePreviewImages();
  settings.Clear();
}

namespace {

// One line of the file: its text without the line end, and the text with it.
struct LineSpan {
  std::string_view text;
  std::string_view full;
};

std::vector<LineSpan> CutLines(std::string_view text) {
  std::vector<LineSpan> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    const void* hit = std::memchr(text.data() + pos, '\n', text.size() - pos);
    size_t end = hit ? static_cast<size_t>(static_cast<const char*>(hit) - text.data()) : text.size();
    std::string_view body = text.substr(pos, end - pos);
    if (hit && !body.empty() && body.back() == '\r') body.remove_suffix(1);
    size_t next = hit ? end + 1 : end;
    lines.push_back({body, text.substr(pos, next - pos)});
    pos = next;
  }
  return lines;
}

float ReadSunlightNumber(std::string_view text) {
  std::optional<float> value = detail::ReadFloat(text);
  if (!value) {
    detail::Report(messages::sunlightParse);
    return 0;
  }
  return *value;
}

// Stream-like integer of one tile value; the common all-digit case is read
// inline, anything else goes through the general reader.
std::optional<int> ReadTileValue(std::string_view part) {
  const char* p = part.data();
  const char* e = p + part.size();
  if (p != e && *p >= '0' && *p <= '9') {
    int value = 0;
    int digits = 0;
    while (p != e && *p >= '0' && *p <= '9' && digits < 9) {
      value = value * 10 + (*p - '0');
      ++p;
      ++digits;
    }
    if (p == e || *p < '0' || *p > '9') return value;
  }
  return detail::ReadInt(part);
}

// Keeps every line but the tile line verbatim. The longest one (the
// multi-megabyte data line of a large room) takes over the file's own buffer
// when the caller hands it over, instead of being copied; `lines` view that
// buffer, so this is the reader's last step.
void KeepLines(const std::vector<LineSpan>& lines, size_t tileLine, std::string* donor, RoomGeometry& g) {
  size_t longest = lines.size();
  if (donor) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (i != tileLine && (longest == lines.size() || lines[i].full.size() > lines[longest].full.size()))
        longest = i;
  }
  auto keep = [&](size_t i) -> std::string {
    if (i != longest) return std::string(lines[i].full);
    return {};
  };
  for (size_t i = 0; i < lines.size() && i < tileLine; ++i) g.headerLines.push_back(keep(i));
  for (size_t i = tileLine + 1; i < lines.size(); ++i) g.trailerLines.push_back(keep(i));
  if (longest == lines.size()) return;
  const size_t start = static_cast<size_t>(lines[longest].full.data() - donor->data());
  const size_t size = lines[longest].full.size();
  std::string& slot = longest < tileLine ? g.headerLines[longest] : g.trailerLines[longest - tileLine - 1];
  slot = std::move(*donor);
  slot.resize(start + size);
  slot.erase(0, start);
}

// Line 2: sunlight "a*b|...".
void ReadSunlight(std::string_view line, RoomGeometry& g) {
  size_t star = line.find('*');
  float a = ReadSunlightNumber(line.substr(0, star));
  size_t from = star == std::string_view::npos ? 0 : star + 1;
  size_t bar = line.find('|', from);
  std::string_view second;
  if (bar != std::string_view::npos) second = line.substr(from, bar - from);
  else if (!line.empty() && from < line.size()) second = line.substr(from, line.size() - 1 - from);
  float b = ReadSunlightNumber(second);
  g.sunlightDirection = zel::Vector2(a, b);
}

// Line 1: "width*height|water|inFront". False when the line holds nothing.
bool ReadSizeAndWater(std::string_view line, RoomGeometry& g) {
  std::vector<std::string_view> pieces = detail::Split(line, '|', true);
  if (pieces.empty()) return false;
  size_t star = pieces[0].find('*');
  std::string_view widthText = pieces[0].substr(0, star);
  std::string_view heightText = star == std::string_view::npos ? pieces[0] : pieces[0].substr(star + 1);
  std::optional<int> w = detail::ReadInt(widthText);
  if (!w) detail::Report(messages::widthParse);
  std::optional<int> h = detail::ReadInt(heightText);
  if (!h) detail::Report(messages::heightParse);
  g.width = w.value_or(0);
  g.height = h.value_or(0);
  detail::Report(messages::roomSizePrefix, std::to_string(g.width), " x ", std::to_string(g.height), "\n");
  if (pieces.size() > 1) {
    std::optional<int> water = detail::ReadInt(pieces[1]);
    if (!water) {
      detail::Report(messages::waterLevelParse);
      // A stream leaves the value alone when it found nothing but blanks.
      if (pieces[1].find_first_not_of(" \t") != std::string_view::npos) g.waterLevel = 0;
    } else {
      g.waterLevel = *water;
    }
  }
  if (pieces.size() > 2) {
    std::optional<int> front = detail::ReadInt(pieces[2]);
    if (!front) detail::Report(messages::waterInFrontParse);
    g.waterInFront = front.value_or(0) != 0;
  }
  return true;
}

// The tile line: the first line from line 4 with `wanted` bars (none for a
// negative count); lines.size() when there is none.
size_t FindTileLine(const std::vector<LineSpan>& lines, long long wanted) {
  for (size_t i = 4; i < lines.size(); ++i) {
    std::string_view line = lines[i].text;
    if (static_cast<long long>(line.size()) < wanted) continue;
    if (static_cast<long long>(detail::CountByte(line.data(), line.size(), '|')) == wanted) return i;
  }
  return lines.size();
}

// Line 3: cameras "x,y|x,y|...".
void ReadCameras(std::string_view line, RoomGeometry& g) {
  std::vector<int> numbers;
  for (std::string_view piece : detail::Split(line, '|', false))
    for (std::string_view part : detail::Split(piece, ',', false))
      if (std::optional<int> n = detail::ReadInt(part)) numbers.push_back(*n);
  g.cameras.resize(numbers.size() / 2);
  for (size_t k = 0; k < g.cameras.size(); ++k) {
    g.cameras[k].position = zel::Vector2Int(numbers[2 * k], numbers[2 * k + 1]);
    g.cameras[k].index = static_cast<int>(k);
  }
}

// The tile line's `count` bar-separated tiles of ','-separated values. An
// unreadable value is reported and stored as 0; a sixth value on one tile is
// reported and ends the read (false).
bool ReadTiles(std::string_view line, long long count, RoomGeometry& g) {
  g.tileCount = static_cast<int>(count);
  g.tiles = std::make_unique<Tile[]>(static_cast<size_t>(g.tileCount));
  size_t pos = 0;
  for (int m = 0; m < g.tileCount && pos < line.size(); ++m) {
    size_t bar = line.find('|', pos);
    if (bar == std::string_view::npos) bar = line.size();
    std::string_view piece = line.substr(pos, bar - pos);
    pos = bar + 1;
    Tile& tile = g.tiles[static_cast<size_t>(m)];
    size_t at = 0;
    while (at < piece.size()) {
      size_t comma = piece.find(',', at);
      if (comma == std::string_view::npos) comma = piece.size();
      std::optional<int> value = ReadTileValue(piece.substr(at, comma - at));
      at = comma + 1;
      if (!value) detail::Report(messages::tileParse, std::to_string(m), ")\n");
      if (tile.count >= 5) {
        detail::Report(messages::tileParse, std::to_string(m), "): ", messages::tooManyTileValues, "\n");
        return false;
      }
      tile.values[tile.count++] = static_cast<uint8_t>(value.value_or(0));
    }
  }
  return true;
}

} // namespace

std::string Room::TypeFolder() const {
  switch (type) {
  case RoomType::Gate: return "gates/";
  case RoomType::GateShelter: return "gate shelters/";
  default: return region + "-rooms/";
  }
}

fs::path Room::FolderIn(const Instance& instance) const {
  if (!instance.useCustomRoomFolder) return instance.inputFolder.string() + "world/" + TypeFolder();
  std::string folder = instance.customRoomFolder.string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool Room::LoadGeometry(const Instance& instance) {
  const fs::path path = FolderIn(instance).string() + name + ".txt";
  if (!FileExists(path, false)) return false;
  geometry.loaded = true;
  std::optional<std::string> text = detail::ReadFile(detail::ResolvePath(path));
  if (!text) {
    zel::PrintError(messages::couldNotOpenPrefix + path.string() + messages::couldNotOpenSuffix);
    text.emplace();
  }
  return ParseGeometry(*text, &*text);
}

bool Room::ParseGeometry(std::string_view text) { return ParseGeometry(text, nullptr); }

bool Room::ParseGeometry(std::string_view text, std::string* donor) {
  RoomGeometry& g = geometry;
  g.loaded = true;
  const std::vector<LineSpan> lines = CutLines(text);
  auto failNoTiles = [&]() {
    KeepLines(lines, lines.size(), donor, g);
    detail::Report(messages::tileDataMissing, name, ")\n");
    return false;
  };

  if (!lines.empty()) detail::Report(messages::roomNamePrefix, lines[0].text, "\n");
  // Lines 0 to 4 are read unconditionally; a shorter file has no room in it.
  if (lines.size() < 5) return failNoTiles();
  ReadSunlight(lines[2].text, g);
  if (!ReadSizeAndWater(lines[1].text, g)) return failNoTiles();
  // A negative side has no tile line (two of them must not multiply into a size).
  const long long wanted = g.width < 0 || g.height < 0 ? -1 : static_cast<long long>(g.width) * g.height;
  const size_t tileLine = FindTileLine(lines, wanted);
  ReadCameras(lines[3].text, g);
  if (tileLine == lines.size()) return failNoTiles();

  g.tileLineEnd = std::string(lines[tileLine].full.substr(lines[tileLine].text.size()));
  // A room without tiles took a line without bars as its tile line; it holds
  // no tile data and goes back as it was, so the file still has that line.
  if (wanted == 0) g.emptyTileLine = std::string(lines[tileLine].text);
  const bool tilesRead = ReadTiles(lines[tileLine].text, wanted, g);
  KeepLines(lines, tileLine, donor, g);
  return tilesRead;
}

void Room::WriteGeometry(const fs::path& outputFolder) const {
  const fs::path path = outputFolder.string() + TypeFolder() + name + ".txt";
  const RoomGeometry& g = geometry;
  std::string text;
  size_t size = static_cast<size_t>(g.tileCount) * 4 + 64;
  for (const std::string& line : g.headerLines) size += line.size();
  for (const std::string& line : g.trailerLines) size += line.size();
  text.reserve(size);
  for (const std::string& line : g.headerLines) text += line;
  if (g.tileCount == 0) text += g.emptyTileLine;
  char digits[4];
  for (int i = 0; i < g.tileCount; ++i) {
    const Tile& tile = g.tiles[static_cast<size_t>(i)];
    for (int v = 0; v < tile.count; ++v) {
      if (v) text.push_back(',');
      auto [end, ec] = std::to_chars(digits, digits + sizeof digits, tile.values[v]);
      text.append(digits, end);
    }
    text.push_back('|');
  }
  text += g.tileLineEnd;
  for (const std::string& line : g.trailerLines) text += line;
  detail::WriteFile(detail::ResolvePath(path), text);
}

void Room::Print() const {
  detail::Report(messages::printingRoomPrefix, name, ")\n");
  const RoomGeometry& g = geometry;
  if (g.height <= 0 || !g.tiles) return;
  const int columns = g.tileCount / g.height;
  std::string map;
  map.reserve(static_cast<size_t>((columns + 1) * g.height));
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < columns; ++x) {
      int f = g.tiles[static_cast<size_t>(TileIndex(x, y))].GetFlags();
      char c = ' ';
      if (f & Feature4) c = 'D';
      else if (f & Feature5) c = 'E';
      else if (f & Geometry4) c = '<';
      else if ((f & BeamHorizontal) && (f & BeamVertical)) c = '+';
      else if (f & BeamHorizontal) c = '-';
      else if (f & BeamVertical) c = '|';
      else if ((f & Feature3) && (f & Solid)) c = '@';
      else if (f & Feature3) c = '.';
      else if (f & Solid) c = '#';
      map.push_back(c);
    }
    map.push_back('\n');
  }
  detail::Report(map);
}

} // namespace nuv

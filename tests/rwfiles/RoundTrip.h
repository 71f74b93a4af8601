// Read-write-read of the file library's formats, shared by the tests and the
// fuzz targets. Each helper reads `text` from a file in `folder`, writes what
// it read, reads the written file again and returns "" when the second read
// holds the data of the first, otherwise the first difference it saw. The
// written text is handed out through `written` when asked.
#pragma once

#include "rwfiles/GateLocks.h"
#include "rwfiles/MapFile.h"
#include "rwfiles/Room.h"
#include "rwfiles/WorldFile.h"
#include "rwfiles/detail/Text.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace nuv::test {

namespace roundtrip {

inline std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Bit patterns, so that -0 and 0 differ and equal NaNs agree.
inline bool Same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Diff {
  std::string first;
  template <typename T> void Check(const char* what, const T& a, const T& b) {
    if (first.empty() && !(a == b)) first = what;
  }
  void CheckFloat(const char* what, float a, float b) {
    if (first.empty() && !Same(a, b)) first = what;
  }
};

inline std::string ReadBack(const std::filesystem::path& path) {
  return detail::ReadFile(path).value_or(std::string());
}

inline void CompareObjects(Diff& d, const char* what, const std::vector<PlacedObject>& a,
                           const std::vector<PlacedObject>& b) {
  d.Check(what, a.size(), b.size());
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    d.Check(what, a[i].name, b[i].name);
    d.CheckFloat(what, a[i].x, b[i].x);
    d.CheckFloat(what, a[i].y, b[i].y);
    d.Check(what, a[i].secondName, b[i].secondName);
    d.Check(what, a[i].attributes, b[i].attributes);
  }
}

inline void CompareSettings(Diff& d, const RoomSettings& a, const RoomSettings& b) {
  d.Check("header text", a.headerText, b.headerText);
  d.Check("trailer text", a.trailerText, b.trailerText);
  d.Check("palette", a.palette, b.palette);
  d.Check("effect colour A", a.effectColorA, b.effectColorA);
  d.Check("effect colour B", a.effectColorB, b.effectColorB);
  d.CheckFloat("clouds", a.clouds, b.clouds);
  d.Check("fade palette", a.fadePalette, b.fadePalette);
  d.Check("fade amounts", a.fadeAmounts.size(), b.fadeAmounts.size());
  for (size_t i = 0; i < a.fadeAmounts.size() && i < b.fadeAmounts.size(); ++i)
    d.CheckFloat("fade amounts", a.fadeAmounts[i], b.fadeAmounts[i]);
  CompareObjects(d, "placed objects", a.placedObjects, b.placedObjects);
  CompareObjects(d, "ambient sounds", a.ambientSounds, b.ambientSounds);
  CompareObjects(d, "triggers", a.triggers, b.triggers);
  d.Check("section lines", a.sectionPresent, b.sectionPresent);
  d.Check("superseded section lines", a.supersededText, b.supersededText);
}

inline void CompareSpawns(Diff& d, const char* what, const std::vector<SpawnLine>& a, const std::vector<SpawnLine>& b) {
  d.Check(what, a.size(), b.size());
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    d.Check(what, a[i].room, b[i].room);
    d.Check(what, a[i].den, b[i].den);
    d.Check(what, a[i].prefix, b[i].prefix);
    d.Check(what, a[i].entries.size(), b[i].entries.size());
    for (size_t k = 0; k < a[i].entries.size() && k < b[i].entries.size(); ++k) {
      d.Check(what, a[i].entries[k].den, b[i].entries[k].den);
      d.Check(what, a[i].entries[k].creature, b[i].entries[k].creature);
    }
  }
}

// Reads `text` as a `File` (WorldFile, MapFile), writes it, reads that back
// and has `compare` check the two; nothing to check when the first read is
// not marked loaded.
template <typename File, typename Compare>
std::string ReadWriteRead(const std::filesystem::path& folder, const std::string& text, std::string* written,
                          Compare&& compare) {
  detail::WriteFile(folder / "file_in.txt", text);
  File first;
  first.Read(folder / "file_in.txt");
  if (!first.loaded) return "";
  first.Write(folder / "file_out.txt");
  if (written) *written = ReadBack(folder / "file_out.txt");
  File second;
  second.Read(folder / "file_out.txt");
  Diff d;
  d.Check("loaded", first.loaded, second.loaded);
  compare(d, first, second);
  d.Check("written text", first.ToText(), second.ToText());
  return d.first;
}

} // namespace roundtrip

inline std::string SettingsRoundTrip(const std::filesystem::path& folder, const std::string& text,
                                     std::string* written = nullptr) {
  namespace fs = std::filesystem;
  fs::create_directories(folder / "in");
  fs::create_directories(folder / "out" / "su-rooms");
  detail::WriteFile(folder / "in" / "su_a01_settings.txt", text);
  auto load = [&](const fs::path& roomFolder) {
    auto room = std::make_unique<Room>();
    room->region = "su";
    room->name = "su_a01";
    room->roomFolder = roomFolder.string() + "/";
    room->LoadSettings(nullptr);
    return room;
  };
  std::unique_ptr<Room> first = load(folder / "in");
  first->WriteSettings(folder.string() + "/out/");
  if (written) *written = roundtrip::ReadBack(folder / "out" / "su-rooms" / "su_a01_settings.txt");
  std::unique_ptr<Room> second = load(folder / "out" / "su-rooms");
  roundtrip::Diff d;
  roundtrip::CompareSettings(d, first->settings, second->settings);
  return d.first;
}

inline std::string WorldRoundTrip(const std::filesystem::path& folder, const std::string& text,
                                  std::string* written = nullptr) {
  return roundtrip::ReadWriteRead<WorldFile>(folder, text, written, [](roundtrip::Diff& d, const WorldFile& first,
                                                                      const WorldFile& second) {
    d.Check("rooms", first.rooms.size(), second.rooms.size());
    for (size_t i = 0; i < first.rooms.size() && i < second.rooms.size(); ++i) {
      d.Check("room name", first.rooms[i].name, second.rooms[i].name);
      d.Check("room tag", first.rooms[i].tag, second.rooms[i].tag);
      d.Check("room connections", first.rooms[i].connections, second.rooms[i].connections);
    }
    roundtrip::CompareSpawns(d, "spawn lines", first.spawnLines, second.spawnLines);
    roundtrip::CompareSpawns(d, "lineage lines", first.lineageLines, second.lineageLines);
    d.Check("rest", first.rest, second.rest);
    d.Check("text before the rooms", first.head, second.head);
    d.Check("text between the sections", first.between, second.between);
    d.Check("rooms header", first.roomsHeader, second.roomsHeader);
    d.Check("creatures header", first.creaturesHeader, second.creaturesHeader);
    d.Check("line end", first.lineEnd, second.lineEnd);
  });
}

inline std::string MapRoundTrip(const std::filesystem::path& folder, const std::string& text,
                                std::string* written = nullptr) {
  return roundtrip::ReadWriteRead<MapFile>(folder, text, written, [](roundtrip::Diff& d, const MapFile& first,
                                                                    const MapFile& second) {
    d.Check("rooms", first.rooms.size(), second.rooms.size());
    for (size_t i = 0; i < first.rooms.size() && i < second.rooms.size(); ++i) {
      const MapRoom& a = first.rooms[i];
      const MapRoom& b = second.rooms[i];
      d.Check("room name", a.name, b.name);
      d.CheckFloat("room position", a.positionA.x, b.positionA.x);
      d.CheckFloat("room position", a.positionA.y, b.positionA.y);
      d.CheckFloat("room position", a.positionB.x, b.positionB.x);
      d.CheckFloat("room position", a.positionB.y, b.positionB.y);
      d.Check("room layer", a.layer, b.layer);
      d.Check("room subregion", a.subregion, b.subregion);
      d.Check("room extra fields", a.extraFields, b.extraFields);
      d.Check("room form", a.commaForm, b.commaForm);
    }
    d.Check("connections", first.connections.size(), second.connections.size());
    for (size_t i = 0; i < first.connections.size() && i < second.connections.size(); ++i) {
      const MapConnection& a = first.connections[i];
      const MapConnection& b = second.connections[i];
      d.Check("connection rooms", a.roomA + "," + a.roomB, b.roomA + "," + b.roomB);
      d.Check("connection numbers", std::vector<int>{a.xA, a.yA, a.xB, a.yB, a.directionA, a.directionB},
              std::vector<int>{b.xA, b.yA, b.xB, b.yB, b.directionA, b.directionB});
    }
  });
}

// Every entry read is written as merged (the writer only writes those).
inline std::string LocksRoundTrip(const std::filesystem::path& folder, const std::string& text,
                                  std::string* written = nullptr) {
  detail::WriteFile(folder / "locks_in.txt", text);
  GateLocks locks;
  locks.locks = GateLocks::Read(folder / "locks_in.txt");
  locks.hasLocks = true;
  for (GateLock& lock : locks.locks) lock.merged = true;
  locks.Write(folder / "locks_out.txt");
  if (written) *written = roundtrip::ReadBack(folder / "locks_out.txt");
  std::vector<GateLock> again = GateLocks::Read(folder / "locks_out.txt");
  roundtrip::Diff d;
  d.Check("entries", locks.locks.size(), again.size());
  for (size_t i = 0; i < locks.locks.size() && i < again.size(); ++i) {
    d.Check("name", locks.locks[i].name, again[i].name);
    d.Check("add marker", locks.locks[i].addMarker, again[i].addMarker);
    d.Check("karma", locks.locks[i].karmaA, again[i].karmaA);
    d.Check("karma", locks.locks[i].karmaB, again[i].karmaB);
    d.Check("rest", locks.locks[i].rest, again[i].rest);
  }
  return d.first;
}

// A geometry that loads is written and must load again to the same room.
inline std::string GeometryRoundTrip(const std::filesystem::path& folder, const std::string& text,
                                     std::string* written = nullptr) {
  std::filesystem::create_directories(folder / "su-rooms");
  Room first;
  first.region = "su";
  first.name = "su_a01";
  bool loaded = false;
  try {
    loaded = first.ParseGeometry(text);
  } catch (const std::exception&) {
    return "";
  }
  if (!loaded) return "";
  first.WriteGeometry(folder.string() + "/");
  const std::string out = roundtrip::ReadBack(folder / "su-rooms" / "su_a01.txt");
  if (written) *written = out;
  Room second;
  if (!second.ParseGeometry(out)) return "loads";
  const RoomGeometry& a = first.geometry;
  const RoomGeometry& b = second.geometry;
  roundtrip::Diff d;
  d.Check("size", std::vector<int>{a.width, a.height, a.tileCount}, std::vector<int>{b.width, b.height, b.tileCount});
  d.Check("water", std::vector<int>{a.waterLevel, a.waterInFront}, std::vector<int>{b.waterLevel, b.waterInFront});
  d.CheckFloat("sunlight", a.sunlightDirection.x, b.sunlightDirection.x);
  d.CheckFloat("sunlight", a.sunlightDirection.y, b.sunlightDirection.y);
  d.Check("cameras", a.cameras.size(), b.cameras.size());
  d.Check("header lines", a.headerLines, b.headerLines);
  d.Check("trailer lines", a.trailerLines, b.trailerLines);
  for (int i = 0; i < a.tileCount && i < b.tileCount; ++i)
    d.Check("tiles", std::string(reinterpret_cast<const char*>(&a.tiles[static_cast<size_t>(i)]), sizeof(Tile)),
            std::string(reinterpret_cast<const char*>(&b.tiles[static_cast<size_t>(i)]), sizeof(Tile)));
  return d.first;
}

} // namespace nuv::test

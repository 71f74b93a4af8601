// A region's map file (map_<region>.txt: room positions on the region map and
// the connections between rooms) and the room-dimensions file that mirroring
// needs (name: x,y,width,height). Read, mirrored left to right, written back.
// Comment lines ("//") of the map are kept and written back where they stood.
//
// Room lines come in two forms: "NAME: x><y><x2><y2><layer><subregion" and the
// older "NAME: x,y,x2,y2,layer,subregion"; each is written back in the form it
// was read. A line neither form explains (a position or layer that is no
// number), and a connection naming fewer than two rooms, is reported and kept
// as it was, with no record. A room line is written back as it was read while
// its record still holds what the line says; in an edited record, every
// number it still holds keeps the text it was read from (a float holds about
// seven digits, so "-808.556505158" would come back shorter).
#pragma once

#include "Engine/core/Vector.h"
#include "rwfiles/detail/Layout.h"

#include <filesystem>
#include <string>
#include <vector>

namespace nuv {

struct MapRoom {
  std::string name;
  zel::Vector2 positionA;
  zel::Vector2 positionB;
  int layer = 0; // 0 when the line has no layer field
  std::string subregion;
  // Fields after the subregion (newer maps add the room's size), joined with
  // the line's separator and written back after it.
  std::string extraFields;
  bool commaForm = false; // the older form, fields separated by ','
  std::string source;     // the line as read; empty for a new record
};

struct MapConnection {
  std::string roomA;
  std::string roomB;
  int xA = 0;
  int yA = 0;
  int xB = 0;
  int yB = 0;
  int directionA = 0; // 0..3; left and right are 0 and 2
  int directionB = 0;
};

struct RoomDimensions {
  std::string name;
  zel::Vector2Int position;
  zel::Vector2Int size; // width, height
};

class MapFile {
public:
  void Read(const std::filesystem::path& path);
  void Write(const std::filesystem::path& path) const;
  void ReadDimensions(const std::filesystem::path& path, int mapWidth, int mapHeight);
  void WriteDimensions(const std::filesystem::path& path) const;
  void Mirror();
  RoomDimensions* FindDimensions(const std::string& roomName);
  // The map file's text as Write writes it.
  std::string ToText() const;

  int width = 0;
  int height = 0;
  std::vector<MapRoom> rooms;
  std::vector<MapConnection> connections;
  std::vector<RoomDimensions> dimensions;
  bool loaded = false;
  bool dimensionsLoaded = false;
  detail::Layout layout; // kind 0: rooms, kind 1: connections; comments between
};

} // namespace nuv

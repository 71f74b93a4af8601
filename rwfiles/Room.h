// One room of a Rain World region: its geometry file (size, water, sunlight,
// cameras, tile grid), its settings part (RoomSettings.h), names, folders and
// optional screen previews. Readers print parse problems on standard output
// and go on with defaults; a missing file, a missing or malformed tile line,
// or a tile with more than five values fails the load.
//
// Lines the reader does not interpret are kept verbatim, with their own line
// ends, so that a room read and written back is byte for byte the same file.
#pragma once

#include "Engine/core/Vector.h"
#include "rwfiles/RoomSettings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zel {
class PixelBuffer;
}

namespace nuv {

class Instance;

enum class RoomType : uint8_t { Normal = 0, Gate = 1, GateShelter = 2 };

// Bits folded from a tile's values; value 0 is the geometry code, later
// values are feature codes.
enum TileFlags : int {
  Solid = 0x001,          // geometry 1
  Feature4 = 0x002,       // feature 4
  Feature5 = 0x004,       // feature 5
  BeamHorizontal = 0x008, // feature 2
  BeamVertical = 0x010,   // feature 1
  Feature3 = 0x020,       // feature 3
  Geometry4 = 0x040,      // geometry 4
  Feature10 = 0x080,      // feature 10
  Feature9 = 0x100,       // feature 9
  Geometry3 = 0x200,      // geometry 3
  Geometry2 = 0x400,      // geometry 2
};

struct Tile {
  uint8_t values[5] = {};
  uint8_t count = 0;

  void Clear() { count = 0; }
  // Throws std::runtime_error "too many values on tile" when five are stored.
  void Push(uint8_t value);
  // Throws std::out_of_range "value out of range" when i >= count.
  uint8_t Get(uint8_t i) const;
  int GetFlags() const;
};
static_assert(sizeof(Tile) == 6, "tiles are packed as five values and a count");

struct RoomCamera {
  zel::Vector2Int position;
  int index = -1;
  int unused = -1;
};

struct RoomGeometry {
  // Every line before the tile line, verbatim with its own line end.
  std::vector<std::string> headerLines;
  int width = 0;
  int height = 0;
  int waterLevel = -1; // -1: no water
  bool waterInFront = false;
  zel::Vector2 sunlightDirection;
  bool loaded = false;
  std::unique_ptr<Tile[]> tiles;
  int tileCount = 0;
  std::vector<RoomCamera> cameras;
  // Line end of the tile line ("\n", "\r\n" or none at the end of the file)
  // and every line after it ("camera angles:" and the like), verbatim.
  std::string tileLineEnd = "\n";
  // The tile line of a room without tiles (a side of 0), as read.
  std::string emptyTileLine;
  std::vector<std::string> trailerLines;

  void Clear();
};

class Room {
public:
  Room();
  ~Room();
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;

  // The folder of this room's files in `instance`, its text ending with '/':
  // the custom room folder when the instance uses one, otherwise the input
  // folder's "world/<region>-rooms/" ("world/gates/", "world/gate shelters/").
  std::filesystem::path FolderIn(const Instance& instance) const;
  // Reads "<FolderIn(instance)><name>.txt"; true when it exists and its tile
  // line was read.
  bool LoadGeometry(const Instance& instance);
  // Reads "<roomFolder><name>_settings.txt" (with the region's properties.txt
  // and the named template when `instance` is given); sets settings.loaded.
  void LoadSettings(const Instance* instance);
  // Writes "<output><region>-rooms/<name>.txt" (gates: "gates/", "gate shelters/").
  void WriteGeometry(const std::filesystem::path& outputFolder) const;
  // Writes the settings file beside it; nothing when settings were never loaded.
  void WriteSettings(const std::filesystem::path& outputFolder) const;
  // Appends "<room>_<n>.png" for n = 1..screenCount that exist and decode.
  void LoadPreviewImages(const std::filesystem::path& inputFolder, const std::string& roomName);
  void FreePreviewImages();
  // Character map of the tiles on standard output.
  void Print() const;

  int TileIndex(int x, int y) const { return x * geometry.height + y; }

  RoomGeometry geometry;
  RoomSettings settings;
  std::string region;
  std::string name;
  std::filesystem::path roomFolder;
  std::filesystem::path regionFolder;
  int screenCount = 1;
  std::vector<zel::PixelBuffer*> previewImages;
  RoomType type = RoomType::Normal;

  // Parses geometry text already in memory (what LoadGeometry does after
  // reading the file); exposed for benchmarks and tests.
  bool ParseGeometry(std::string_view text);

private:
  // The folder of a room of this type below a data folder's "world/" or an
  // output folder: "<region>-rooms/", "gates/" or "gate shelters/".
  std::string TypeFolder() const;
  // `donor`, when given, is the string `text` views; the reader may take its
  // buffer over for the longest line it keeps.
  bool ParseGeometry(std::string_view text, std::string* donor);
};

} // namespace nuv

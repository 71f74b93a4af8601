// The folders the Rain World file library works in: the game's data folder
// every reader starts from, the folder written files go to, the current
// region's folder and a custom folder for a room opened from elsewhere.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace nuv {

class Instance {
public:
  // Both folders must be non-empty (std::invalid_argument "input had length
  // 0." / "output had length 0.", input tested first); each text gets a
  // trailing '/' when it has none.
  Instance(const std::filesystem::path& input, const std::filesystem::path& output);

  bool InFirstList(const std::string& name) const;
  bool InSecondList(const std::string& name) const;

  std::filesystem::path inputFolder;  // text ends with '/'
  std::filesystem::path outputFolder; // text ends with '/'
  bool useCustomRoomFolder = false;
  std::filesystem::path customRoomFolder;
  std::filesystem::path regionFolder; // where "properties.txt" is looked up
  std::vector<std::string> firstList;
  std::vector<std::string> secondList;
};

} // namespace nuv

#include "rwfiles/Utilities.h"

#include "rwfiles/Messages.h"
#include "rwfiles/Room.h"
#include "rwfiles/detail/Text.h"

#include <iomanip>
#include <sstream>

namespace nuv {

bool FileExists(const std::filesystem::path& path, bool quiet) {
  std::error_code ec;
  std::filesystem::file_status status = std::filesystem::status(detail::ResolvePath(path), ec);
  if (std::filesystem::is_regular_file(status)) return true;
  if (!quiet) {
    std::ostringstream quoted;
    quoted << std::quoted(path.string());
    detail::Report("[ ", quoted.str(),
                   std::filesystem::exists(status) ? messages::notAFile : messages::notFound);
  }
  return false;
}

std::vector<std::string> SplitString(const std::string& text, char delimiter, bool skipEmpty) {
  std::vector<std::string> pieces;
  for (std::string_view piece : detail::Split(text, delimiter, skipEmpty)) pieces.emplace_back(piece);
  return pieces;
}

std::string ToUpper(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string ToLower(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string RemoveTrailingZeros(const std::string& text) {
  size_t point = text.find('.');
  if (point == std::string::npos) return text;
  size_t end = text.size();
  while (end > point + 1 && text[end - 1] == '0') --end;
  if (end == point + 1) end = point;
  return text.substr(0, end);
}

int FindRoomIndex(const std::vector<Room*>& rooms, const std::string& name) {
  for (size_t i = 0; i < rooms.size(); ++i)
    if (rooms[i] && rooms[i]->name == name) return static_cast<int>(i);
  return -1;
}

} // namespace nuv

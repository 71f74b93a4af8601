// Small routines the Rain World file readers and writers share: file checks,
// splitting, ASCII case conversion, shortening of written numbers and finding
// a room by name. Byte-wise and locale-free.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace nuv {

class Room;

// True when `path` (matched ignoring ASCII case) is a regular file. Otherwise
// false, and unless `quiet` prints "[ \"path\" not found. ]" or
// "[ \"path\" is not a file. May be a directory ]" on standard output.
bool FileExists(const std::filesystem::path& path, bool quiet);

// Pieces that repeated line reads with `delimiter` give (a trailing delimiter
// gives no empty last piece); empty pieces dropped when `skipEmpty`.
std::vector<std::string> SplitString(const std::string& text, char delimiter, bool skipEmpty);

// Copies with only the bytes 'a'..'z' raised / 'A'..'Z' lowered.
std::string ToUpper(const std::string& text);
std::string ToLower(const std::string& text);

// "1.500000" -> "1.5", "2.000000" -> "2", "10.000000" -> "10", "100" -> "100".
std::string RemoveTrailingZeros(const std::string& text);

// Position of the first room whose name equals `name`; -1 when none does.
int FindRoomIndex(const std::vector<Room*>& rooms, const std::string& name);

} // namespace nuv

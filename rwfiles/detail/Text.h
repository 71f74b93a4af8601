// Internal text helpers of the file library: whole-file reads and writes on
// disk, the standard-output report channel, line cutting over string views,
// stream-like number reading in the C locale and number formatting.
// Every path handed to ReadFile/WriteFile has already been resolved
// case-insensitively by the caller (ResolvePath).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nuv::detail {

// The path of an existing file or folder that matches `path` ignoring ASCII
// case (exact name first); `path` itself when nothing matches.
std::filesystem::path ResolvePath(const std::filesystem::path& path);

// Whole file as raw bytes; nullopt when it cannot be opened or read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);
// Creates or truncates the file and writes `text` in one piece; false when the
// file cannot be opened or written.
bool WriteFile(const std::filesystem::path& path, std::string_view text);

// Writes to standard output at once (the library's parse reports do not go
// through the engine log). Tests may divert the reports; null restores
// standard output.
void Report(std::string_view text);
using ReportSink = std::function<void(std::string_view)>;
void SetReportSink(ReportSink sink);
template <typename... Parts>
void Report(const Parts&... parts) {
  std::string line;
  (line.append(parts), ...);
  Report(std::string_view(line));
}

// Calls `fn(line)` for every line of `text`. Lines end at a line feed, a
// carriage return and line feed, or a lone carriage return (files saved with
// old Mac line ends), as the game's own line reader takes them; so no line
// holds a carriage return that writing it back would turn into a line end. A
// final line end adds no empty line; empty lines are passed unless `skipEmpty`.
template <typename Fn>
void ForEachLine(std::string_view text, bool skipEmpty, Fn&& fn) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    std::string_view line;
    if (end == std::string_view::npos) {
      line = text.substr(pos);
      pos = text.size();
    } else {
      line = text.substr(pos, end - pos);
      pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    if (skipEmpty && line.empty()) continue;
    fn(line);
  }
}

std::vector<std::string_view> Lines(std::string_view text, bool skipEmpty);

// Pieces of `text` as repeated reads up to `delimiter` give them: a trailing
// delimiter gives no empty last piece; empty pieces are dropped when asked.
std::vector<std::string_view> Split(std::string_view text, char delimiter, bool skipEmpty);
// Pieces separated by a multi-character separator (", " between placed
// objects); an empty text gives no piece.
std::vector<std::string_view> SplitAt(std::string_view text, std::string_view separator);

// Copy without blanks (space, tab).
std::string RemoveBlanks(std::string_view text);
std::string_view TrimTrailingBlanks(std::string_view text);

// Numbers read the way a C-locale text stream reads them: leading blanks
// skipped, the leading number counts, trailing text ignored.
std::optional<int> ReadInt(std::string_view text);
std::optional<float> ReadFloat(std::string_view text);
std::optional<double> ReadDouble(std::string_view text);

// Shortest decimal text (no exponent) that reads back to the same float:
// 12.5 -> "12.5", 100 -> "100", 3018.93f -> "3018.93".
std::string FormatFloat(float value);

} // namespace nuv::detail

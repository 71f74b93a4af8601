#include "rwfiles/detail/Text.h"

#include "Engine/platform/Numbers.h"
#include "Engine/platform/Platform.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <memory>

namespace nuv::detail {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

std::filesystem::path ResolvePath(const std::filesystem::path& path) {
  return zel::platform::ResolveCaseInsensitive(path);
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  std::string text;
  if (std::fseek(file.get(), 0, SEEK_END) == 0) {
    long size = std::ftell(file.get());
    if (size > 0) text.resize(static_cast<size_t>(size));
    std::fseek(file.get(), 0, SEEK_SET);
  }
  size_t got = text.empty() ? 0 : std::fread(text.data(), 1, text.size(), file.get());
  text.resize(got);
  // A file that grew or reports no size (a pipe, /proc) is read to its end.
  char buffer[65536];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, file.get())) text.append(buffer, n);
  if (std::ferror(file.get())) return std::nullopt;
  return text;
}

bool WriteFile(const std::filesystem::path& path, std::string_view text) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file.get()) != text.size()) return false;
  return std::fflush(file.get()) == 0;
}

namespace {
ReportSink reportSink;
}

void SetReportSink(ReportSink sink) { reportSink = std::move(sink); }

void Report(std::string_view text) {
  if (reportSink) return reportSink(text);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::vector<std::string_view> Lines(std::string_view text, bool skipEmpty) {
  std::vector<std::string_view> lines;
  ForEachLine(text, skipEmpty, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

std::vector<std::string_view> Split(std::string_view text, char delimiter, bool skipEmpty) {
  std::vector<std::string_view> pieces;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(delimiter, pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(pos, end - pos);
    if (!skipEmpty || !piece.empty()) pieces.push_back(piece);
    pos = end + 1;
  }
  return pieces;
}

std::vector<std::string_view> SplitAt(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  if (text.empty()) return pieces;
  size_t pos = 0;
  for (;;) {
    size_t end = text.find(separator, pos);
    if (end == std::string_view::npos) {
      pieces.push_back(text.substr(pos));
      return pieces;
    }
    pieces.push_back(text.substr(pos, end - pos));
    pos = end + separator.size();
  }
}

std::string RemoveBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t') out.push_back(c);
  return out;
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<int> ReadInt(std::string_view text) {
  std::optional<long long> value = zel::platform::ParseInteger(text);
  if (!value || *value < INT_MIN || *value > INT_MAX) return std::nullopt;
  return static_cast<int>(*value);
}

std::optional<float> ReadFloat(std::string_view text) { return zel::platform::ParseFloat(text); }

std::optional<double> ReadDouble(std::string_view text) { return zel::platform::ParseDouble(text); }

std::string FormatFloat(float value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return zel::platform::FormatShortest(value);
  return std::string(buffer, end);
}

} // namespace nuv::detail

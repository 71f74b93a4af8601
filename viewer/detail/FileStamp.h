// A file's write time and size, as the viewer watches screen images and room
// files: a write that ends within the file system's clock tick of an earlier
// look leaves the time as it was, not the size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

namespace rain::detail {

struct FileStamp {
  std::filesystem::file_time_type time;
  std::uintmax_t size = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of a regular file; nothing for a missing one or any other kind.
inline std::optional<FileStamp> StampOf(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  FileStamp stamp;
  stamp.time = std::filesystem::last_write_time(file, error);
  if (error) return std::nullopt;
  stamp.size = std::filesystem::file_size(file, error);
  if (error) return std::nullopt;
  return stamp;
}

} // namespace rain::detail

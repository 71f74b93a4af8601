// Unbuffered file output that stays usable inside a crash-signal handler:
// plain system calls only, no allocation, no locks. Every append lands at the
// current end of the file, so whatever was written before a later fault is
// already in the file. Errors are not reported: a crash report has nowhere
// to report them to.
#pragma once

#include <string_view>

namespace zel::platform {

// Deletes the file; false when it could not be deleted (or did not exist).
bool RemoveFileRaw(const char* path) noexcept;

class RawAppendFile {
public:
  // Opens `path` for writing, creating it when missing; existing content is
  // kept and new bytes go after it.
  explicit RawAppendFile(const char* path) noexcept;
  // Pushes the content to the storage device and closes the file.
  ~RawAppendFile();
  RawAppendFile(const RawAppendFile&) = delete;
  RawAppendFile& operator=(const RawAppendFile&) = delete;

  bool IsOpen() const noexcept { return fd >= 0; }
  // Writes all of `bytes` at the end of the file; a failed write is dropped.
  void Append(std::string_view bytes) noexcept;

private:
  int fd = -1;
};

} // namespace zel::platform

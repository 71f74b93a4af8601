// Linux implementation of the raw crash-report file: open(2) with O_APPEND,
// write(2) loops that survive partial writes and interrupts, fsync(2) on close.
#include "Engine/platform/RawFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zel::platform {

bool RemoveFileRaw(const char* path) noexcept { return ::unlink(path) == 0; }

RawAppendFile::RawAppendFile(const char* path) noexcept {
  // Saved and restored: a signal handler must leave errno as it found it.
  const int savedErrno = errno;
  do {
    fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  errno = savedErrno;
}

RawAppendFile::~RawAppendFile() {
  if (fd < 0) return;
  const int savedErrno = errno;
  ::fsync(fd);
  ::close(fd);
  errno = savedErrno;
}

void RawAppendFile::Append(std::string_view bytes) noexcept {
  if (fd < 0) return;
  const int savedErrno = errno;
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      break;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  errno = savedErrno;
}

} // namespace zel::platform

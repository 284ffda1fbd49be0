// Writing a whole buffer to a file descriptor: on after interruptions and partial writes, stopping
// at an error. Async-signal-safe (only write(2)), so crash handlers may use it too.
#pragma once

#include <cerrno>
#include <cstddef>

#include <unistd.h>

namespace tavo::os {

// False when an error stopped it (the rest is not written).
inline bool WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace tavo::os

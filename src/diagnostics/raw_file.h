// Files written on fault and crash paths: a plain descriptor, formatting into stack buffers and
// no allocation, lock or locale, so that writing works inside a signal handler and with the heap
// in any state.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

namespace tavo::diagnostics {

class RawFile {
 public:
  enum class Mode { kAppend, kTruncate };

  // Longest line Print writes; longer output is cut.
  static constexpr size_t kMaxLine = PATH_MAX + 256;

  // Opens or creates the file (relative paths: in the current directory). A file that cannot be
  // opened leaves the object closed; every write then fails.
  RawFile(const char* path, Mode mode);
  ~RawFile();
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Writes all of it, retrying partial writes; false when the file refused.
  bool Write(const void* data, size_t size);
  // Formats with SignalSafeFormat's printf rules (diagnostics/signal_safe_format.h) and writes the
  // result in one write.
  bool Print(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  int fd_;
};

// An address as printf's %p takes it.
inline const void* AsPointer(uint64_t address) {
  return reinterpret_cast<const void*>(static_cast<uintptr_t>(address));
}

// SignalSafeFormat into a fixed buffer; returns the length written (the text is cut at the
// buffer's end).
size_t FormatInto(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace tavo::diagnostics

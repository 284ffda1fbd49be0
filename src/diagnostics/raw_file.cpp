/*
 * Print and FormatInto share FormatV, which turns the length the formatter asks for into the
 * length stored in the buffer. Print hands that many bytes to Write, so the terminating zero never
 * reaches the file. A failed open stays in the object as a negative descriptor, which Write and
 * the destructor test first.
 */
#include "diagnostics/raw_file.h"

#include <cstdarg>

#include <fcntl.h>
#include <unistd.h>

#include "diagnostics/signal_safe_format.h"
#include "os/fd_write.h"

namespace tavo::diagnostics {

namespace {

// The length written: the text is cut at the buffer's end.
size_t FormatV(char* buffer, size_t size, const char* format, va_list arguments) {
  if (size == 0) return 0;
  const size_t length = SignalSafeFormatV(buffer, size, format, arguments);
  // The formatter returns what the whole text needs, not what fitted: 12 characters into a buffer
  // of 8 give 7 here.
  return length < size ? length : size - 1;
}

int OpenFlags(RawFile::Mode mode) {
  const int common = O_WRONLY | O_CREAT | O_CLOEXEC;
  return mode == RawFile::Mode::kAppend ? common | O_APPEND : common | O_TRUNC;
}

}  // namespace

RawFile::RawFile(const char* path, Mode mode) : fd_(::open(path, OpenFlags(mode), 0644)) {}

RawFile::~RawFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawFile::Write(const void* data, size_t size) {
  return fd_ >= 0 && os::WriteAll(fd_, data, size);
}

bool RawFile::Print(const char* format, ...) {
  char line[kMaxLine];
  va_list arguments;
  va_start(arguments, format);
  const size_t length = FormatV(line, sizeof(line), format, arguments);
  va_end(arguments);
  return Write(line, length);
}

size_t FormatInto(char* buffer, size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const size_t length = FormatV(buffer, size, format, arguments);
  va_end(arguments);
  return length;
}

}  // namespace tavo::diagnostics

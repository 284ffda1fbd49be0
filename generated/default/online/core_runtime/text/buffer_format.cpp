// Bounded text buffer formatting.
#include "online/core_runtime/text/buffer_format.h"

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/foundation/framework/constant.h"
#include "online/foundation/text/c_string.h"
#include "online/foundation/text/memory.h"

namespace tavo::online::core_runtime {
namespace {

using foundation::text::StoreByte;

// Writes formatted or fixed text into a caller's guest buffer. FormatText starts from an emptied
// buffer and terminates the result itself; the other operations build on the text already there
// and leave the appending to the foundation helpers, which take the whole capacity, not the room
// left.
constinit const foundation::FrameworkConstantText kFixedTextFirst{"..."};
constinit const foundation::FrameworkConstantText kFixedTextSecond{"\n"};

}  // namespace

uint32_t FixedTextFirst() {
  return kFixedTextFirst.Address();
}

uint32_t FixedTextSecond() {
  return kFixedTextSecond.Address();
}

int32_t FormatText(uint32_t buffer, uint32_t capacity, uint32_t format, vdk::guest::VarArgs args) {
  vdk::guest::Enter<"FormatText">();
  // With no capacity there is no byte even for the terminator, and buffer + capacity - 1 below
  // would lie before the buffer.
  if (capacity == 0) return -1;
  StoreByte(buffer, 0);
  const int32_t written = vdk::crt::FormatToBufferN(buffer, capacity, format, args);
  // A result equal to the capacity is also a cut, as the terminator needs a byte. With capacity 8,
  // seven characters return 7; eight return -1 and leave the first seven.
  if (written < 0 || static_cast<uint32_t>(written) >= capacity) {
    StoreByte(buffer + capacity - 1, 0);  // cut, and always terminated
    return -1;
  }
  return written;
}

int32_t AppendFormattedText(uint32_t /*owner*/, uint32_t buffer, uint32_t capacity, uint32_t format,
                            uint32_t va_list) {
  vdk::guest::Enter<"AppendFormattedText">();
  return foundation::AppendFormatted(buffer, capacity, format, va_list);
}

void AppendFixedText(uint32_t /*owner*/, uint32_t buffer, uint32_t capacity) {
  vdk::guest::Enter<"AppendFixedText">();
  foundation::AppendText(buffer, FixedTextFirst(), capacity);
}

void ReplaceLastCharWithFixedText(uint32_t /*owner*/, uint32_t buffer, uint32_t capacity) {
  vdk::guest::Enter<"ReplaceLastCharWithFixedText">();
  const uint32_t length = vdk::crt::Strnlen(buffer, capacity);
  if (length == 1) {
    StoreByte(buffer, 0);
    return;
  }
  // An empty text has no last character, and the store would land before the buffer. Otherwise the
  // dropped character makes room for the one appended: "abc" in a full buffer of 4 becomes "ab"
  // and a newline.
  if (length != 0) StoreByte(buffer + length - 1, 0);
  foundation::AppendText(buffer, FixedTextSecond(), capacity);
}

}  // namespace tavo::online::core_runtime

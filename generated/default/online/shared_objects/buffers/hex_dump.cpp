// The framework's hexadecimal dump.
#include "online/shared_objects/buffers/hex_dump.h"

#include <array>
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/foundation/text/builder.h"
#include "online/foundation/text/text_records.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::shared_objects {
namespace {

using vdk::guest::At;

// Turns bytes into lines of hexadecimal text, building each line in a small stack buffer,
// appending it to a text builder and finally assigning the whole to the destination string.
constexpr uint32_t kBytesPerLine = 8;
constexpr char kDigits[] = "0123456789ABCDEF";

// One line's characters: "XX " for each byte, the last space replaced by '\n', and a NUL.
struct DumpLine {
  // A full line takes 24 characters, its newline included, and the NUL makes 25.
  std::array<uint8_t, 3 * kBytesPerLine + 1> chars;
};

}  // namespace

uint32_t HexDumpBytes(uint32_t destination, uint32_t data, uint32_t length) {
  vdk::guest::Enter<"HexDumpBytes">();
  vdk::guest::StackLocal<foundation::TextBuilder> builder;
  vdk::guest::StackLocal<DumpLine> line;
  foundation::TextBuilderInit(builder.address());
  // An empty or unreadable run skips the loop, but the destination is still assigned, so its old
  // text does not survive.
  if (length != 0 && vdk::guest::HoldsBytes(data, length)) {
    for (uint32_t start = 0; start < length; start += kBytesPerLine) {
      // For a length of 10 the lines hold 8 and 2 bytes.
      const uint32_t count = length - start < kBytesPerLine ? length - start : kBytesPerLine;
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t byte = At<uint8_t>(data + start + i);
        line->chars[3 * i] = static_cast<uint8_t>(kDigits[byte >> 4]);
        line->chars[3 * i + 1] = static_cast<uint8_t>(kDigits[byte & 0xF]);
        line->chars[3 * i + 2] = ' ';
      }
      // Replaces the last byte's trailing space: with 2 bytes the newline lands at index 5 and the
      // NUL at 6. The NUL also cuts off what a longer line before it left in the buffer.
      line->chars[3 * count - 1] = '\n';
      line->chars[3 * count] = 0;
      foundation::TextBuilderAppendString(builder.address(), line.address());
    }
  }
  // The text is the builder's, so it must be assigned before the builder is destroyed.
  strings::StringAssignCStr(destination, foundation::TextBuilderText(builder.address()));
  foundation::TextBuilderDestroy(builder.address());
  return destination;
}

}  // namespace tavo::online::shared_objects

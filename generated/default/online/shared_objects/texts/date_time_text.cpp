// Date-time text.
#include "online/shared_objects/texts/date_time_text.h"

#include <array>
#include <cstdio>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>

#include "online/foundation/text/builder.h"

namespace tavo::online::shared_objects {
namespace {

constexpr uint64_t kFlagBits = (uint64_t{1} << 40) | (uint64_t{1} << 41);

uint32_t Bits(uint64_t value, unsigned first, unsigned count) {
  return static_cast<uint32_t>((value >> first) & ((uint64_t{1} << count) - 1));
}

struct DateTimeBuffer {
  std::array<uint8_t, kDateTimeTextCapacity> chars;
};

}  // namespace

void AppendDateTimeText(uint32_t builder, uint32_t date_time) {
  vdk::guest::Enter<"AppendDateTimeText">();
  const uint64_t value = vdk::guest::At<vdk::be_u64>(date_time);
  const bool flagged = (value & kFlagBits) != 0;
  const uint64_t plain = value & ~kFlagBits;
  std::array<char, kDateTimeTextCapacity> text{};
  if (plain == kNullDateTime) {
    std::snprintf(text.data(), text.size(), "%s",
                  flagged ? kFlaggedNullDateTimeText : kNullDateTimeText);
  } else {
    std::snprintf(text.data(), text.size(), flagged ? kFlaggedDateTimeFormat : kDateTimeFormat,
                  Bits(plain, 26, 14), Bits(plain, 22, 4), Bits(plain, 17, 5), Bits(plain, 12, 5),
                  Bits(plain, 6, 6), Bits(plain, 0, 6));
  }
  vdk::guest::StackLocal<DateTimeBuffer> buffer;
  vdk::guest::WriteString(buffer.address(), text.data(), kDateTimeTextCapacity);
  foundation::TextBuilderAppendString(builder, buffer.address());
}

}  // namespace tavo::online::shared_objects

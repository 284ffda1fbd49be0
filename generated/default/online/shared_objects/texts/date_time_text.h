// The text form of a packed date-time (second in bits 0-5, minute 6-11, hour 12-16, day 17-21,
// month 22-25, year 26-39, flag bits 40 and 41; bit 40 marks an invalid date): the null
// date-time (the value 0 once the flags are cleared) and a flagged value each have texts of
// their own.
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

// The framework's null date-time.
inline constexpr uint64_t kNullDateTime = 0;

// The four formats; the date-time formats take year, month, day, hour, minute and second.
inline constexpr char kNullDateTimeText[] = "(no date)";
inline constexpr char kDateTimeFormat[] = "%04u-%02u-%02u %02u:%02u:%02u";
inline constexpr char kFlaggedNullDateTimeText[] = "(invalid date)";
inline constexpr char kFlaggedDateTimeFormat[] = "(invalid) %04u-%02u-%02u %02u:%02u:%02u";

// The longest text (a 45-byte buffer: 44 characters).
inline constexpr uint32_t kDateTimeTextCapacity = 45;

// Appends the text of the 64-bit packed date-time at `date_time` to the builder. Alias:
// TextBuilderAppendDateTime.
void AppendDateTimeText(uint32_t builder, uint32_t date_time);
inline constexpr auto TextBuilderAppendDateTime = &AppendDateTimeText;

}  // namespace tavo::online::shared_objects

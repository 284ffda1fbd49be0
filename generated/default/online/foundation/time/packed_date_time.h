// Packed date-times: one u64 (big-endian in guest memory) with the fields from the year down to
// the second, so that two valid values compare in time order as unsigned numbers.
//
//   bits 0-5 second, 6-11 minute, 12-16 hour, 17-21 day, 22-25 month, 26-39 year,
//   bit 40 invalid, bit 41 a flag bit, bits 42-63 zero.
//
// The framework's reference ("never") date-time is 0. Values are passed by their guest address.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

inline constexpr uint64_t kDateTimeInvalidBit = uint64_t{1} << 40;
inline constexpr uint64_t kDateTimeFlagBit = uint64_t{1} << 41;
inline constexpr uint64_t kDateTimeFieldsMask = 0xFF'FFFF'FFFF;  // bits 0 to 39
// The reference date-time: the absence of a date.
inline constexpr uint64_t kNeverDateTime = 0;

// The fields packed (each cut to its width); no validation.
constexpr uint64_t PackDateTimeFields(uint32_t year, uint32_t month, uint32_t day, uint32_t hour,
                                      uint32_t minute, uint32_t second) {
  return (uint64_t{year & 0x3FFF} << 26) | (uint64_t{month & 0xF} << 22) |
         (uint64_t{day & 0x1F} << 17) | (uint64_t{hour & 0x1F} << 12) |
         (uint64_t{minute & 0x3F} << 6) | uint64_t{second & 0x3F};
}

// Packs the fields into the u64 at `out`: a year below 1900 sets bit 40 and keeps the fields; a
// year above 9999, a month outside 1 to 12, a day outside 1 to 31 (whatever the month), an hour
// above 23 or a minute or second above 59 gives the reference date-time with bit 40 set.
void PackDateTime(uint32_t out, uint16_t year, uint8_t month, uint8_t day, uint8_t hour,
                  uint8_t minute, uint8_t second);
// The same as a value.
uint64_t PackDateTimeValue(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                           uint8_t second);

uint32_t DateTimeYear(uint32_t value);
uint32_t DateTimeMonth(uint32_t value);
uint32_t DateTimeDay(uint32_t value);
uint32_t DateTimeHour(uint32_t value);
uint32_t DateTimeMinute(uint32_t value);
uint32_t DateTimeSecond(uint32_t value);
// 1 when bits 40 and 41 are both clear.
uint32_t DateTimeHasNoFlags(uint32_t value);
// 1 when the value without bits 40 and 41 is the reference date-time.
uint32_t DateTimeIsReference(uint32_t value);
// Bits 0 to 39 = the current local date and time (the kernel's system time less the time-zone
// bias); bits 40 to 63 stay.
void DateTimeSetNow(uint32_t value);
// The steps of DateTimeSetNow on given fields (a year above 16383 loses its high bits).
uint64_t DateTimeWithFields(uint64_t value, uint32_t year, uint32_t month, uint32_t day,
                            uint32_t hour, uint32_t minute, uint32_t second);

}  // namespace tavo::online::foundation

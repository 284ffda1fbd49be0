// Packed date-times: packing with validation, field readers, flag tests and the current time.
#include "online/foundation/time/packed_date_time.h"

#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/time.h>

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Builds, reads and tests date-times held as one 64-bit word, with no state kept between calls.
// The readers and tests fetch the word through Load, then shift and mask it. Packing marks bad
// input in bit 40 instead of failing, so callers learn of it through DateTimeHasNoFlags.
// DateTimeSetNow replaces the fields of a word that already exists, and so reads it before
// writing.
uint64_t Load(uint32_t value) {
  return At<vdk::be_u64>(value);
}

}  // namespace

uint64_t PackDateTimeValue(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                           uint8_t second) {
  uint64_t packed = PackDateTimeFields(year, month, day, hour, minute, second);
  if (year < 1900) packed |= kDateTimeInvalidBit;
  // Tested after the year check because it replaces the whole word: year 1899 with month 13 keeps
  // no fields and gives just bit 40. DateTimeIsReference then returns 1 and DateTimeHasNoFlags 0.
  if (year > 9999 || month == 0 || month > 12 || day == 0 || day > 31 || hour > 23 || minute > 59 ||
      second > 59) {
    packed = (kNeverDateTime & ~kDateTimeFlagBit) | kDateTimeInvalidBit;
  }
  return packed;
}

void PackDateTime(uint32_t out, uint16_t year, uint8_t month, uint8_t day, uint8_t hour,
                  uint8_t minute, uint8_t second) {
  vdk::guest::Enter<"PackDateTime">();
  At<vdk::be_u64>(out) = PackDateTimeValue(year, month, day, hour, minute, second);
}

uint32_t DateTimeYear(uint32_t value) {
  // The mask is needed although the year is the top field: after the shift, bits 40 and 41 land at
  // bits 14 and 15.
  return static_cast<uint32_t>(Load(value) >> 26) & 0x3FFF;
}
uint32_t DateTimeMonth(uint32_t value) {
  return static_cast<uint32_t>(Load(value) >> 22) & 0xF;
}
uint32_t DateTimeDay(uint32_t value) {
  return static_cast<uint32_t>(Load(value) >> 17) & 0x1F;
}
uint32_t DateTimeHour(uint32_t value) {
  return static_cast<uint32_t>(Load(value) >> 12) & 0x1F;
}
uint32_t DateTimeMinute(uint32_t value) {
  return static_cast<uint32_t>(Load(value) >> 6) & 0x3F;
}
uint32_t DateTimeSecond(uint32_t value) {
  return static_cast<uint32_t>(Load(value)) & 0x3F;
}

uint32_t DateTimeHasNoFlags(uint32_t value) {
  return (Load(value) & (kDateTimeInvalidBit | kDateTimeFlagBit)) == 0 ? 1 : 0;
}

uint32_t DateTimeIsReference(uint32_t value) {
  return (Load(value) & ~(kDateTimeInvalidBit | kDateTimeFlagBit)) == kNeverDateTime ? 1 : 0;
}

uint64_t DateTimeWithFields(uint64_t value, uint32_t year, uint32_t month, uint32_t day,
                            uint32_t hour, uint32_t minute, uint32_t second) {
  // The year goes in uncut and ends up shifted by 4+5+5+6+6 = 26, the same layout as
  // PackDateTimeFields. The final mask keeps it out of the flags: year 16384 would reach bit 40
  // and is stored as 0.
  uint64_t p = year;
  p = (p << 4) | (month & 0xF);
  p = (p << 5) | (day & 0x1F);
  p = (p << 5) | (hour & 0x1F);
  p = (p << 6) | (minute & 0x3F);
  p = (p << 6) | (second & 0x3F);
  return (value & ~kDateTimeFieldsMask) | (p & kDateTimeFieldsMask);
}

// A word that had bit 40 or 41 set before the call still has it afterwards.
void DateTimeSetNow(uint32_t value) {
  vdk::guest::Enter<"DateTimeSetNow">();
  const vdk::kernel::TimeFields now = vdk::kernel::TimeToFields(vdk::kernel::LocalSystemTime());
  // The console splits the time into u16 fields.
  At<vdk::be_u64>(value) = DateTimeWithFields(
      Load(value), static_cast<uint16_t>(now.year), static_cast<uint16_t>(now.month),
      static_cast<uint16_t>(now.day), static_cast<uint16_t>(now.hour),
      static_cast<uint16_t>(now.minute), static_cast<uint16_t>(now.second));
}

}  // namespace tavo::online::foundation

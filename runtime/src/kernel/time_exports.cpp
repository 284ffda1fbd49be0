/*
 * Exposes the kernel's clocks and time conversions to guest code as exported functions. Each is a
 * thin layer that checks its guest pointers, calls the matching function of the time module and
 * stores the result in guest memory. The functions keep no state of their own. The macros at the
 * end define the exports, and TimeExports gathers them into one list.
 */
#include <vdk/guest/adapter.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/kernel/exports_time.h>
#include <vdkruntime/kernel/time.h>

#include "export_families.h"

namespace vdk::kernel {

namespace {

// Shared by GetSystemTime and GetLocalTime, which differ only in the time they pass. A null record
// is skipped, so neither needs its own check.
void WriteSystemTime(GuestPtr<SystemTimeRecord> out, uint64_t time) {
  if (!out) return;
  const TimeFields f = TimeToFields(time);
  out->year = static_cast<uint16_t>(f.year);
  out->month = static_cast<uint16_t>(f.month);
  out->day_of_week = static_cast<uint16_t>(f.weekday);
  out->day = static_cast<uint16_t>(f.day);
  out->hour = static_cast<uint16_t>(f.hour);
  out->minute = static_cast<uint16_t>(f.minute);
  out->second = static_cast<uint16_t>(f.second);
  out->milliseconds = static_cast<uint16_t>(f.milliseconds);
}

}  // namespace

void KeQuerySystemTime(GuestPtr<be_u64> time_out) {
  if (time_out) *time_out = SystemTime();
}

void RtlTimeToTimeFields(GuestPtr<be_u64> time, GuestPtr<TimeFieldsRecord> fields_out) {
  // Both pointers are checked before the time is read, so a null on either side leaves the record
  // untouched.
  if (!time || !fields_out) return;
  const TimeFields f = TimeToFields(*time);
  fields_out->year = f.year;
  fields_out->month = f.month;
  fields_out->day = f.day;
  fields_out->hour = f.hour;
  fields_out->minute = f.minute;
  fields_out->second = f.second;
  fields_out->milliseconds = f.milliseconds;
  fields_out->weekday = f.weekday;
}

uint32_t RtlTimeFieldsToTime(GuestPtr<TimeFieldsRecord> fields, GuestPtr<be_u64> time_out) {
  if (!fields || !time_out) return 0;
  // The trailing 0 is the weekday, which FieldsToTime ignores; the guest's own value is not passed
  // on.
  const TimeFields f{fields->year,   fields->month,  fields->day,          fields->hour,
                     fields->minute, fields->second, fields->milliseconds, 0};
  // Converted into a local first, so fields that are out of range return 0 and leave the guest's
  // time_out as it was.
  uint64_t time = 0;
  if (!FieldsToTime(f, time)) return 0;
  *time_out = time;
  return 1;
}

// Returns the frequency directly, while QueryPerformanceFrequency writes the same value through a
// pointer and reports success.
uint64_t KeQueryPerformanceFrequency() {
  return PerformanceFrequency();
}

// Returns 1 when the counter was stored and 0 for a null pointer.
uint32_t QueryPerformanceCounter(GuestPtr<be_u64> counter_out) {
  if (!counter_out) return 0;
  *counter_out = PerformanceCounter();
  return 1;
}

uint32_t QueryPerformanceFrequency(GuestPtr<be_u64> frequency_out) {
  if (!frequency_out) return 0;
  *frequency_out = PerformanceFrequency();
  return 1;
}

uint32_t GetTickCount() {
  return TickCount();
}

void GetSystemTimeAsFileTime(GuestPtr<FileTimeRecord> time_out) {
  if (!time_out) return;
  const uint64_t time = SystemTime();
  // The cast keeps the low 32 bits and the shift the rest: 0x0000000500000007 is stored as low 7
  // and high 5.
  time_out->low = static_cast<uint32_t>(time);
  time_out->high = static_cast<uint32_t>(time >> 32);
}

void GetSystemTime(GuestPtr<SystemTimeRecord> time_out) {
  WriteSystemTime(time_out, SystemTime());
}

// Same record as GetSystemTime, with the time first moved by the host's time zone bias.
void GetLocalTime(GuestPtr<SystemTimeRecord> time_out) {
  WriteSystemTime(time_out, LocalSystemTime());
}

}  // namespace vdk::kernel

// These stand outside the namespace, hence the qualified function names.
VDK_DEFINE_EXPORT(KeQuerySystemTime, vdk::kernel::KeQuerySystemTime)
VDK_DEFINE_EXPORT(RtlTimeToTimeFields, vdk::kernel::RtlTimeToTimeFields)
VDK_DEFINE_EXPORT(RtlTimeFieldsToTime, vdk::kernel::RtlTimeFieldsToTime)
VDK_DEFINE_EXPORT(KeQueryPerformanceFrequency, vdk::kernel::KeQueryPerformanceFrequency)
VDK_DEFINE_EXPORT(QueryPerformanceCounter, vdk::kernel::QueryPerformanceCounter)
VDK_DEFINE_EXPORT(QueryPerformanceFrequency, vdk::kernel::QueryPerformanceFrequency)
VDK_DEFINE_EXPORT(GetTickCount, vdk::kernel::GetTickCount)
VDK_DEFINE_EXPORT(GetSystemTimeAsFileTime, vdk::kernel::GetSystemTimeAsFileTime)
VDK_DEFINE_EXPORT(GetSystemTime, vdk::kernel::GetSystemTime)
VDK_DEFINE_EXPORT(GetLocalTime, vdk::kernel::GetLocalTime)

namespace vdk::kernel {

// Repeats the names defined above; a new export needs a line in both places.
std::vector<Export> TimeExports() {
  return {
      VDK_EXPORT_ENTRY(KeQuerySystemTime),
      VDK_EXPORT_ENTRY(RtlTimeToTimeFields),
      VDK_EXPORT_ENTRY(RtlTimeFieldsToTime),
      VDK_EXPORT_ENTRY(KeQueryPerformanceFrequency),
      VDK_EXPORT_ENTRY(QueryPerformanceCounter),
      VDK_EXPORT_ENTRY(QueryPerformanceFrequency),
      VDK_EXPORT_ENTRY(GetTickCount),
      VDK_EXPORT_ENTRY(GetSystemTimeAsFileTime),
      VDK_EXPORT_ENTRY(GetSystemTime),
      VDK_EXPORT_ENTRY(GetLocalTime),
  };
}

}  // namespace vdk::kernel

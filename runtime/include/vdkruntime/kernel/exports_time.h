// Exports of the time family: system time, time fields, tick count and the performance counter.
// Each export is a guest function `__imp__` + name; its typed core in vdk::kernel takes the same
// arguments. 64-bit values (LARGE_INTEGER) are stored in guest order (high word first); FILETIME
// is two words, low first.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/ppc/context.h>
#include <vdkruntime/kernel/time.h>

namespace vdk::kernel {

// A FILETIME: the system-time value as two words, low first.
struct FileTimeRecord {
  be_u32 low;
  be_u32 high;
};
VDK_RECORD_SIZE(FileTimeRecord, 8);

void KeQuerySystemTime(GuestPtr<be_u64> time_out);
void RtlTimeToTimeFields(GuestPtr<be_u64> time, GuestPtr<TimeFieldsRecord> fields_out);
// 1 when the fields name a valid time (written to time_out), else 0.
uint32_t RtlTimeFieldsToTime(GuestPtr<TimeFieldsRecord> fields, GuestPtr<be_u64> time_out);
uint64_t KeQueryPerformanceFrequency();
uint32_t QueryPerformanceCounter(GuestPtr<be_u64> counter_out);
uint32_t QueryPerformanceFrequency(GuestPtr<be_u64> frequency_out);
uint32_t GetTickCount();
void GetSystemTimeAsFileTime(GuestPtr<FileTimeRecord> time_out);
void GetSystemTime(GuestPtr<SystemTimeRecord> time_out);
// The system time minus the local time-zone bias.
void GetLocalTime(GuestPtr<SystemTimeRecord> time_out);

}  // namespace vdk::kernel

void __imp__KeQuerySystemTime(vdk::PPCContext& ctx, uint8_t* base);
void __imp__RtlTimeToTimeFields(vdk::PPCContext& ctx, uint8_t* base);
void __imp__RtlTimeFieldsToTime(vdk::PPCContext& ctx, uint8_t* base);
void __imp__KeQueryPerformanceFrequency(vdk::PPCContext& ctx, uint8_t* base);
void __imp__QueryPerformanceCounter(vdk::PPCContext& ctx, uint8_t* base);
void __imp__QueryPerformanceFrequency(vdk::PPCContext& ctx, uint8_t* base);
void __imp__GetTickCount(vdk::PPCContext& ctx, uint8_t* base);
void __imp__GetSystemTimeAsFileTime(vdk::PPCContext& ctx, uint8_t* base);
void __imp__GetSystemTime(vdk::PPCContext& ctx, uint8_t* base);
void __imp__GetLocalTime(vdk::PPCContext& ctx, uint8_t* base);

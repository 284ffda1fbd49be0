// The scheduled-call family's pieces that are not endpoints or records: the provider entry
// points, the scheduled call job with its status record, the settings pair and three small
// bases. Each is a class built elsewhere under another name; this header gives the family's
// names:
//
//   ProviderPointer, DefaultProvider        the byte-source provider slot and its default
//                                           (byte_source_provider.h)
//   CallProviderOpC(a, b, c, d)             FetchBytesAsync: the provider's slot 1
//   CallProviderOpD(out, a, b)              the provider's slot 2 (its record by value), no cache
//   ScheduledCallJob                        the posted job (posted_jobs.h, PostedJobRecord: the
//                                           job operation with its holder and start time, the
//                                           task, the counted target)
//   OperationStatusRecord                   the posted job's task (JobTaskRecord)
//   EmptyInterfaceA, EmptyInterfaceB,       the core runtime's field-less bases A, B and C
//   PlatformHeapObject                      (core_runtime/members/empty_bases.h; C is freed to
//                                           the C runtime heap)
//
// The settings pair (SettingsPairRecord, client_proxies_job_records.h) is its own: its class
// (slot 0 its deleting destructor) and two values, 65000 and 1024 by default. Addresses are
// guest addresses.
#pragma once

#include <cstdint>

#include "online/client_proxies/sealing/byte_source_provider.h"
#include "online/client_proxies/jobs/posted_jobs.h"

namespace tavo::online::client_proxies {

// --- Provider entry points ------------------------------------------------------------------

inline uint32_t ProviderPointer() { return ByteSourceProvider(); }
inline uint32_t DefaultProvider() { return DefaultByteSourceProvider(); }
inline bool CallProviderOpC(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return FetchBytesAsync(a, b, c, d);
}
// The provider in force (the default installed first) asked with (a, b) for its record, stored at
// `out`. Returns `out`.
uint32_t CallProviderOpD(uint32_t out, uint32_t a, uint32_t b);

// --- The scheduled call job and its status record -------------------------------------------

inline uint32_t ConstructScheduledCallJob(uint32_t job, uint32_t argument, uint32_t holder,
                                          uint32_t target) {
  return ConstructPostedJob(job, argument, holder, target);
}
inline uint32_t DeleteScheduledCallJob(uint32_t job, uint32_t flags) {
  return DeletePostedJob(job, flags);
}
inline uint32_t ConstructOperationStatusRecord(uint32_t record) {
  return ConstructJobTask(record, 0);
}

// --- The settings pair ----------------------------------------------------------------------

inline constexpr uint32_t kDefaultSettingsFirst = 65000;
inline constexpr uint32_t kDefaultSettingsSecond = 1024;
uint32_t SettingsPairTable();
// Its class and the two values. Returns the pair.
uint32_t ConstructSettingsPair(uint32_t pair, uint32_t first, uint32_t second);
// Its class, 65000 and 1024. Returns the pair.
uint32_t ConstructDefaultSettingsPair(uint32_t pair);
// Slot 0: its class's base (no fields), then FrameworkDelete on flag bit 0.
uint32_t DeleteSettingsPair(uint32_t pair, uint32_t flags);

// --- The small bases ------------------------------------------------------------------------

// EmptyInterfaceA's deleting destructor: its table back, FrameworkDelete on flag bit 0.
uint32_t DeleteEmptyInterfaceA(uint32_t object, uint32_t flags);
// EmptyInterfaceB's constructor and destructor body: its table.
void InitEmptyInterfaceB(uint32_t object);
// PlatformHeapObject's constructor (its table) and deleting destructor (its table back, the
// storage to the C runtime heap on flag bit 0).
void InitPlatformHeapObject(uint32_t object);
uint32_t DeletePlatformHeapObject(uint32_t object, uint32_t flags);

}  // namespace tavo::online::client_proxies

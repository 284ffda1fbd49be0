// The retry call job and the records call job (records: probe_call_job_records.h): operations of
// the core's scheduler that poll over several framework updates and then complete the call whose
// id they keep. A call no longer registered (ended or cancelled meanwhile) finishes the job with
// no context touched. Results carry line 27 and are stored.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/connection_manager/probe_service/probe_call_job_records.h"
#include "online/online_methods.h"

namespace tavo::online::connection_manager {

// The run of subsystem 50 the probe service's jobs and datagram ports take: 0 and 1 the two jobs'
// steps, 2 to 5 the datagram port's slots (datagram_ports.h).
inline constexpr vdk::own::Block kProbeCallMethods = MethodRun(50, MethodGroup::kHttp);

inline constexpr vdk::guest::Entry<kProbeCallMethods.Address(0), uint32_t(uint32_t)>
    kRetryCallJobStepEntry;
inline constexpr vdk::guest::Entry<kProbeCallMethods.Address(1), uint32_t(uint32_t)>
    kRecordsCallJobStepEntry;


// The address probe service's selection of every record's representative address and best round
// trip (SelectAllRecordAddresses, bound in address_selection.cpp): (record list).
inline constexpr vdk::guest::Entry<MethodRun(50, MethodGroup::kRemoteCalls).Address(40),
                                   void(uint32_t)>
    kSelectAllRecordAddressesEntry;

// The retry job's sends and their spacing.
inline constexpr uint32_t kRetrySendLimit = 10;
inline constexpr uint32_t kRetryIntervalMs = 250;
// The records job's polling interval.
inline constexpr uint32_t kRecordsPollMs = 50;

// The classes: the operation base's slots with the job's step.
uint32_t RetryCallJobTable();
uint32_t RecordsCallJobTable();

// The operation base (count 1, state 0, `owner`), the class, the call id, the target, done 0 and
// no sends yet. Returns `job`.
uint32_t ConstructRetryCallJob(uint32_t job, uint32_t call_id, uint32_t target, uint32_t owner);
// The operation base (count 1, `owner`), the class, the call id, the service and the records; the
// deadline `timeout_ms` after now (a negative time-out: now); the first run at once when
// `first_delay_ms` is 0, else that much later (state 1). Returns `job`.
uint32_t ConstructRecordsCallJob(uint32_t job, uint32_t call_id, uint32_t service,
                                 uint32_t records, int32_t timeout_ms, uint32_t first_delay_ms);

// The retry job's step: done set ends the call Succeeded {0x00010001}; else up to 10 times the
// target's control datagram (SendControlDatagram) and a run again 250 ms later; the run after the
// tenth send ends the call Failed {0x80010004}. A finished job calls its completion callback.
// Returns 0.
uint32_t RetryCallJobStep(uint32_t job);
// The records job's step: every record's address selected (the probe service's
// SelectAllRecordAddresses, through kSelectAllRecordAddressesEntry), then the summary; an outcome
// ends the call Succeeded {0x00010001}; else a deadline earlier than now, or a record whose flag
// byte marks it failed, ends it Failed {0x8001000B}; else it runs again 50 ms later. Returns 0.
uint32_t RecordsCallJobStep(uint32_t job);

// The summary of the records' best round trips (the selection word of each record): the count of
// records, the index of the first record with the lowest round trip below 0xFFFFFFFF (kNoOutcome
// when no record has one), that round trip (0xFFFFFFFF without one) and the number of records
// with one. The walk is bounded by the list's count. Writes the 16-byte summary at `out`.
void SummarizeRecordValues(uint32_t out, uint32_t records);

}  // namespace tavo::online::connection_manager

// Call starters: the small starters that tie a call (connections/calls/call_context.h) to a job of the
// core's scheduler — a call that succeeds at once, a QoS lookup call, a polled call that waits for
// a caller's condition — and the periodic job that expires the timed-out calls of a pending-call
// table. A starter whose job cannot be made after BeginCall ends the call Failed ({0x80010001})
// and answers false, so no begun call stays InProgress without a job.
//
// Also `DeleteCallContext` (the call context's deleting destructor): connections/calls/call_context.h.
// The polled call's job is the connections layer's polling job (connections/calls/call_jobs.h), its
// step `PolledCallStep` is RunPollingJob there.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connection_manager {

inline constexpr vdk::own::Block kCallStarterMethods =
    MethodRun(50, MethodGroup::kAllocationAndLocks);
// The expiry job's step: ExpireTimedOutCalls of its table, then the next run after its interval.
inline constexpr vdk::guest::Entry<kCallStarterMethods.Address(0), uint32_t(uint32_t)>
    kExpireTimedOutCallsStepEntry;

// The interval of the expiry job.
inline constexpr uint32_t kCallExpiryIntervalMs = 100;

// A block of `size` bytes (category 3) for a job that carries the begun call `call`, on the core
// of `lock_core` (0: the current root's). 0, the call ended Failed and logged, when there is no
// core or no block; `what` names the job in the log line.
uint32_t AllocateCallJob(uint32_t call, uint32_t lock_core, uint32_t size, const char* what);

// BeginCall, then Succeeded with {0x00010001} stored. `object` is not read.
void CompleteCallAtOnce(uint32_t object, uint32_t call);
// Under the master lock: BeginCall (its answer not consulted), then a QoS lookup job for the
// endpoint list (deadline from `timeout_ms`, -1 none; the owner word) queued at the back: true.
bool StartQosLookupCall(uint32_t object, uint32_t call, uint32_t endpoints, int32_t timeout_ms,
                        uint32_t owner_word);
// BeginCall (not consulted); an accept byte of 0 fails the call ({0x80010001}) and queues nothing
// (false). Otherwise a polling job (class `job_type`, 0: the polling job's own; owner `object`;
// poll and finish functions called with the address of its context word; deadline from
// `timeout_ms`) queued at the back: true.
bool StartPolledCall(uint32_t object, uint32_t job_type, uint32_t accept, uint32_t poll,
                     uint32_t finish, uint32_t context_word, uint32_t call, int32_t timeout_ms);
// The table's expiry job (state 1, every kCallExpiryIntervalMs), kept in the table's job word
// with a reference of its own, and queued on the table's core. The job, or 0 without a block.
uint32_t StartCallExpiryJob(uint32_t table);
// The expiry job's class and step.
uint32_t CallExpiryJobTable();
uint32_t ExpireTimedOutCallsStep(uint32_t job);

}  // namespace tavo::online::connection_manager

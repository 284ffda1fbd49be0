// Call jobs and request start: jobs of the core's scheduler that carry a call id and end the
// registered call when their work ends (the call job's failure and cancellation, the polling
// job's run step, the owner job), and the start of a call on a network host, whose answer comes
// at once or later through CompleteReplyCall (call_completion.h). Records:
// connections_jobs_records.h.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/connections/calls/call_completion.h"
#include "online/connections/calls/connections_jobs_records.h"

namespace tavo::online::connections {

inline constexpr vdk::guest::Entry<kCallRunMethods.Address(1), uint32_t(uint32_t, uint32_t)>
    kOwnerJobDeleteEntry;
inline constexpr vdk::guest::Entry<kCallRunMethods.Address(2), uint32_t(uint32_t)>
    kPollingJobStepEntry;

// --- The call job ------------------------------------------------------------------------------

// The call of the job's id goes to `state` with `result` stored (nothing when none is
// registered, or there is no live root).
void CompleteCallJobWithState(uint32_t job, uint32_t state, uint32_t result);
// Failed with {0x80050002}, then the job finished (state 5, its completion function with the job
// and the address of its argument block).
void FailCallJob(uint32_t job);
// Cancelled with {0x80010004}; the job's request, when it has one, handed to its owner and its
// pointer cleared; then the job finished as FailCallJob finishes it.
void CancelCallJob(uint32_t job);

// --- The polling job ---------------------------------------------------------------------------

// The polling job's class: the operation base's slots with RunPollingJob as its step. Its
// constructor is the strings layer's CallJobInit(job, check, result, argument, timeout, owner);
// the creator then puts this class and the call id in.
uint32_t PollingJobTable();
// The run step, in the job runner (master lock held): the check function with the address of the
// argument block; when it answers true, the result function decides {0x00010001} or
// {0x80010001} and CompleteJobCall ends the job; otherwise a deadline the framework clock has
// passed (strictly; 0 is none) ends it with {0x8001000B}, and else the job waits 100 ms (state 1).
// A job without a check function ends with {0x80010001}. Returns 0.
uint32_t RunPollingJob(uint32_t job);

// --- The owner job -----------------------------------------------------------------------------

// The owner job's class: the operation base's slots with DeleteOwnerJob in slot 0.
uint32_t OwnerJobTable();
// Under the master lock: false with nothing changed when the owner has a job in flight, `kind`
// is not 3, the owner has no target, or BeginCall does not start the call. Otherwise a new owner
// job (the call's id, the owner, `value`; the core runtime's CallJobInit) becomes the owner's job
// link and is queued at the back of the current core's scheduler: true. When no job can be made
// (no block, no core) the begun call ends Failed with {0x80050002} and the answer is false.
bool ScheduleOwnerJob(uint32_t owner, uint32_t call, uint32_t kind, uint32_t value);
// The destructor body: the class's table, the owner's job link cleared (ClearJobLink, under the
// master lock), the count 0 and the reference-counted base's table.
void DestroyOwnerJob(uint32_t job);
// Slot 0: DestroyOwnerJob, then with bit 0 of `flags` the job goes back (category 3). Returns it.
uint32_t DeleteOwnerJob(uint32_t job, uint32_t flags);

// --- Request start -----------------------------------------------------------------------------

// Under the master lock: BeginCall (false when it does not start the call, or at once, logged,
// when the host or the request has no class in guest memory), then the request's
// send (slot 24) with the host's target (slot 6), CompleteReplyCall as its completion routine,
// the address of the call id (the send keeps its own copy: the word lives in this call's frame),
// the answered-at-once byte and 5000. A failed send hands the request to its owner and answers
// false with the call left begun (its caller ends it); an answer at once ends the call Succeeded
// and hands the request back, unless the send already ended the call through the routine. Otherwise the call stays InProgress until its reply. True.
bool StartNetworkHostRequest(uint32_t host, uint32_t call, uint32_t request);

}  // namespace tavo::online::connections

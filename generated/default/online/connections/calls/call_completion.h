// Call completion: ending registered calls from what their producers know (a call id and a
// result, a deadline, a connection that went away). Every change goes through
// SetCallContextState, under the master lock; the completion callbacks run once the calling
// thread's outermost master-lock scope ends. An id that is not (or no longer) registered changes
// nothing. Completing one call from a result code is the call context's MarkCallCompleted
// (call_context.h).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/connections/calls/connections_jobs_records.h"
#include "online/online_methods.h"

namespace tavo::online::connections {

// The calls run of subsystem 49: the reply completion routine (0), the owner job's deleting
// destructor (1) and the polling job's run step (2) (call_jobs.h).
inline constexpr vdk::own::Block kCallRunMethods = MethodRun(49, MethodGroup::kRemoteCalls);
inline constexpr vdk::guest::Entry<kCallRunMethods.Address(0), void(uint32_t, uint32_t, uint32_t)>
    kCompleteReplyCallEntry;

// Under the master lock, the call the live root's pending-call table holds under `call_id`
// goes to `state` with `result` stored (SetCallContextState). False when nothing was registered
// under the id (or there is no live root). `result` is the guest address of a FrameworkResult
// passed by value.
bool SetPendingCallState(uint32_t call_id, uint32_t state, uint32_t result);
// The common step: SetPendingCallState with Succeeded for a result code whose top bit is clear,
// else Failed (as MarkCallCompleted ends a call).
bool CompletePendingCall(uint32_t call_id, uint32_t result);

// Hands a reply record (a request) to its owner: the owner's slot 18 with the owner and the
// record; a record whose owner, or the owner's class, is not in guest memory is logged and kept.
void HandReplyToOwner(uint32_t record);

// A polling job's end, inside the job runner: the call of the job's id completed, then the job
// finished (state 5, its completion function with the job and the address of its argument
// block), whether or not a call was registered.
void CompleteJobCall(uint32_t job, uint32_t result);

// The completion routine a request's send is given: under the current instance's master lock,
// the call of id *id_pointer completed and the reply record handed to its owner (the owner's slot
// 18 with the owner and the record), whether or not a call was registered.
void CompleteReplyCall(uint32_t record, uint32_t result, uint32_t id_pointer);

// Fails with {0x8001000B} every InProgress call of `table` whose deadline is set and lies before
// the current framework time (read once), in ascending call-id order.
void ExpireTimedOutCalls(uint32_t table);

// Fails with {0x80010004} every InProgress call of `table` sent on `connection` (when not 0), or,
// when `second_binding` is not 0, whose connection word equals it, in ascending call-id order.
// A table entry that does not lie whole in guest memory is skipped by both sweeps.
void FailCallsOnConnection(uint32_t table, uint32_t connection, uint32_t second_binding);

// Under the master lock: when the operation's call id is registered, its output record (a
// ByteArray) becomes a copy of the ByteArray `holder` and the call ends Succeeded with
// {0x00010001}; an output outside guest memory, or a copy refused, ends it Failed with
// {0x80010001} instead. Without a live root, or with the id gone, nothing is completed. In every
// case the operation is finished (state 5, its completion callback).
void CompleteCallFromReply(uint32_t operation, uint32_t holder);

}  // namespace tavo::online::connections

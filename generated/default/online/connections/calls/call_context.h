// The call context: the framework's record of one asynchronous operation (a remote call, an
// HTTP request, a job posted to the worker), its state machine, its registration under a call
// id in the pending-call table and its completion callbacks.
//
// Every state change happens under the framework core's master lock (skipped when no live root
// exists or locking is off). Hooks 4 and 6 run under the lock; the completion callbacks, hook 5
// and the release-on-end run after it is left.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/foundation/machines/call_state.h"
#include "online/online_methods.h"

namespace tavo::online::connections {

// The call context's methods: slot 0 the deleting destructor, 3 SetCallResultWord, 4 to 6 the
// hooks (nothing in the context itself; derived records override them).
inline constexpr vdk::own::Block kCallMethods = MethodRun(49, MethodGroup::kObjectsAndResults);
inline constexpr vdk::guest::Entry<kCallMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kCallContextDeleteEntry;
inline constexpr vdk::guest::Entry<kCallMethods.Address(1), void(uint32_t, uint32_t, uint32_t)>
    kCallContextSetResultWordEntry;
inline constexpr vdk::guest::Entry<kCallMethods.Address(2),
                                   void(uint32_t, uint32_t, uint32_t, uint32_t)>
    kCallContextStateChangeEntry;
inline constexpr vdk::guest::Entry<kCallMethods.Address(3), void(uint32_t)>
    kCallContextEndedOutsideEntry;
inline constexpr vdk::guest::Entry<kCallMethods.Address(4), void(uint32_t)>
    kCallContextEndedInsideEntry;

// The call context's class identity (its method table's guest address).
uint32_t CallContextTable();

// Builds a fresh Idle context in `record` (72 bytes): count 1, no callbacks, the default failure
// result {0x80010001, location, 27}, no call id, no connection, no deadline.
uint32_t ConstructCallContext(uint32_t record);
// The one place where a context's state changes (see the file comment). `result` is the guest
// address of a FrameworkResult passed by value (its three words are read at once).
void SetCallContextState(uint32_t record, uint32_t new_state, uint32_t result, bool store_result);
// SetCallContextState(record, 2, result, true) and (record, 3, result, true).
void MarkCallSucceeded(uint32_t record, uint32_t result);
void MarkCallFailed(uint32_t record, uint32_t result);
// State 2 when the result code's top bit is clear, else 3; the result is stored. Call completion
// (call_completion.h) ends a call found by id the same way.
void MarkCallCompleted(uint32_t record, uint32_t result);
// SetCallContextState(record, new_state, the default failure result, false).
void SetCallContextStateDefault(uint32_t record, uint32_t new_state);
// Back to Idle; refused (system error 0xE000000E, false) while InProgress.
bool ResetCallContext(uint32_t record);
// To InProgress without registration (an ended context is reset first); false while InProgress.
bool StartCallContext(uint32_t record);
// StartCallContext, then registration under the next call id. False, the record unchanged, when
// there is no live framework root (no pending-call table); false and back to Idle when the table
// gives no id. True only for a call InProgress under a non-zero id.
bool BeginCall(uint32_t record);
// A guarded change asked for by another party (4 cancels): true without change on an ended
// context; false when flag 0x1 is set or the transition is not allowed.
bool RequestCallState(uint32_t record, uint32_t requested);
// The transitions RequestCallState allows (0 to 1; 1 to 2, 3 or 4; 2, 3 and 4 to 0) are the
// foundation's call state rules (foundation/machines/call_state.h).
inline constexpr auto IsCallStateTransitionAllowed = &foundation::IsCallStateTransitionAllowed;
// The destructor body: cancels an InProgress context, unregisters it, frees its storage.
void DestroyCallContext(uint32_t record);
// The deleting destructor (slot 0).
uint32_t DeleteCallContext(uint32_t record, uint32_t flags);
// Grows the result words to index + 1 (new words 0) and stores the word at `value_pointer` at
// index (slot 3).
void SetCallResultWord(uint32_t record, uint32_t index, uint32_t value_pointer);
// The context's own hooks: nothing.
void CallContextStateChangeHook(uint32_t record, uint32_t new_state, uint32_t result,
                                uint32_t store_result);
void CallContextEndedHook(uint32_t record);
// Begins the call and queues a payload job that carries its id (see CallPayloadJobInit): true.
// False when the call was already in progress (nothing posted), and false with the call Failed
// when no job can carry it (no core, or no block).
bool PostCallPayload(uint32_t record, uint32_t flag_record, uint32_t payload, uint32_t word_a,
                     uint32_t word_b, uint32_t word_c, uint32_t kind);
// PostCallPayload with a payload holding the characters of the C string `text`.
bool PostCallPayloadText(uint32_t record, uint32_t flag_record, uint32_t text, uint32_t word_a,
                         uint32_t word_b, uint32_t word_c, uint32_t kind);
// The forwarding entry to StartCallContext.
inline bool StartCallContextForward(uint32_t record) { return StartCallContext(record); }

// Records the connection a registered call was sent on: in the context, the connection and its
// second registration word (0 without a connection; foundation::CallContextBindConnection), which
// a lost connection's sweep compares; beside its id in the pending-call table, the connection and
// the protocol of its request, so a reply is matched by all three.
void BindCallToConnection(uint32_t record, uint32_t connection, uint32_t protocol);

}  // namespace tavo::online::connections

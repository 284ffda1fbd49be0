// The state rules of the asynchronous-call record (CallContextRecord,
// machines_records.h) and its small accessors. A call goes Idle -> InProgress ->
// Succeeded, Failed or Cancelled -> Idle; the record's state changer consults
// IsCallStateTransitionAllowed before it applies a requested state.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// Idle -> InProgress; InProgress -> Succeeded, Failed, Cancelled; each end state -> Idle. Every
// other pair is refused, a from-state outside 0 to 4 included.
bool IsCallStateTransitionAllowed(uint32_t from, uint32_t to);
// Succeeded, Failed or Cancelled.
bool IsCallStateEnded(uint32_t state);
bool CallContextHasEnded(uint32_t call);
// A fixed text (guest address) for each state and one for every other value.
uint32_t CallStateName(uint32_t state);

bool CallContextHasCallId(uint32_t call);
uint32_t CallContextGetCallId(uint32_t call);
void CallContextSetCallId(uint32_t call, uint32_t id);
uint32_t CallContextGetConnection(uint32_t call);
uint32_t CallContextGetConnectionTag(uint32_t call);
// Records the connection the request goes out on and the word taken from it.
void CallContextBindConnection(uint32_t call, uint32_t connection, uint32_t tag);

// flags |= bits; returns the new flags.
uint32_t CallContextSetFlags(uint32_t call, uint32_t bits);
void CallContextClearFlags(uint32_t call, uint32_t bits);
// All of `bits` set (true for no bits).
bool CallContextHasFlags(uint32_t call, uint32_t bits);
// The time stamp is set (non-zero) and earlier than `time` (unsigned).
bool CallContextIsStampedBefore(uint32_t call, uint64_t time);

}  // namespace tavo::online::foundation

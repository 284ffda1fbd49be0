// The lifecycle machine of the framework's long-lived services (LifecycleObjectRecord,
// machines_records.h): bit-valued states, polled start and stop drivers that call
// the derived class's steps through its method table (slots 7 to 17), uses counted while the
// service runs, and the routines that name states and combine the states of several objects.
// The machine takes no lock: its owner serialises the calls.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// Slot 14's check unless `force` is set (false: nothing changes), then slot 7 with the new state
// (the old one still stored), then the store. True when the state was stored.
bool LifecycleSetState(uint32_t object, uint32_t new_state, bool force);

// One step toward Running / Stopped; each returns the state word after the step.
uint32_t LifecycleStart(uint32_t object);
uint32_t LifecycleStop(uint32_t object);

// Opens a use when slot 15 agrees (Running becomes InUse); false leaves the count alone.
bool LifecycleBeginUse(uint32_t object, uint32_t tag);
// Closes a use; the last one moves InUse back to Running and any other state toward Stopping.
void LifecycleEndUse(uint32_t object);

// A use for a scope (UseGuardRecord): the guard opens it and closes it only when it was granted.
void UseGuardInit(uint32_t guard, uint32_t object, uint32_t tag);
void UseGuardRelease(uint32_t guard);

// Slot 17 (the update), then the state word.
uint32_t LifecyclePoll(uint32_t object);
// Running or InUse.
bool LifecycleIsActive(uint32_t object);
// Its state is Stopping or StopPending / is Stopped.
bool LifecycleIsStopping(uint32_t object);
bool LifecycleIsStopped(uint32_t object);
// The default body of slot 14: Faulted and Indeterminate always; otherwise the legal moves from
// the current state.
bool LifecycleCanChangeStateDefault(uint32_t object, uint32_t new_state);
uint32_t LifecycleCanChangeStateDefaultAddress();

// A fixed text (guest address) for each of the nine states and one for every other value.
uint32_t LifecycleStateName(uint32_t state);
// Running and InUse -> InUse; Stopping and StopPending -> StopPending; anything else ->
// Indeterminate.
uint32_t LifecycleStateWhileInUse(uint32_t state);
// One state for an OR of states: Faulted, Indeterminate, exactly Created, exactly Stopped, then
// Running, Starting and Stopping by the bits present, else Indeterminate (also known as
// ClassifyStateSet and AggregateState).
uint32_t LifecycleCombineStates(uint32_t mask);
// Stores the object's own word.
void LifecycleSetWord(uint32_t object, uint32_t value);

// For owners that embed the lifecycle object two words into themselves.
uint32_t EmbeddedLifecycleStop(uint32_t owner);
bool EmbeddedLifecycleIsStopped(uint32_t owner);
bool EmbeddedLifecycleIsStopping(uint32_t owner);

}  // namespace tavo::online::foundation

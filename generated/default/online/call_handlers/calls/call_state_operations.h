// The short operations the remote-call layers run at every step: a call context (a
// foundation::CallContextRecord) moved to an end state with a fixed result, its id and stored
// result read, the framework's scoped lock guard as a guest record and the conditional lock
// steps, and the scope that makes an incoming call its host's current one. They keep no state of
// their own; every state change is connections::SetCallContextState's (which takes the master
// lock itself).
#pragma once

#include <cstdint>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"

namespace tavo::online::call_handlers {

// --- Call contexts ---------------------------------------------------------------------------

// To Failed with {0x80010001, location, 27} handed to the change but not stored: the stored
// result stays what it was.
void MarkCallFailedDefault(uint32_t context);
// To Succeeded with {0x00010001, location, 27} stored.
void MarkCallSucceededDefault(uint32_t context);
// To `state` with the FrameworkResult at `result` stored.
void MoveCallToState(uint32_t context, uint32_t state, uint32_t result);
// The context's call id.
uint32_t GetCallId(uint32_t context);
// A copy of the context's stored result at `out` (returned by value: its address first).
uint32_t GetCallResult(uint32_t out, uint32_t context);

// --- Locks -----------------------------------------------------------------------------------

// The guard (ScopedLockGuardRecord at `guard`): the lock stored, held 1, then the lock entered
// (nothing while locking is disabled). Returns the guard.
uint32_t ScopedLockEnter(uint32_t guard, uint32_t lock);
// When held: the lock left (nothing while locking is disabled), then held 0; when not held,
// nothing. Returns the guard. Also ScopedLockLeave.
uint32_t ScopedLock(uint32_t guard);
inline uint32_t ScopedLockLeave(uint32_t guard) { return ScopedLock(guard); }
// The lock entered or left unless locking is disabled: the lock steps' own rule.
inline void LockIfEnabled(uint32_t lock) { core_runtime::FrameworkLock(lock); }
inline void UnlockIfEnabled(uint32_t lock) { core_runtime::FrameworkUnlock(lock); }
// The framework allocator, made on first use.
inline uint32_t GetAllocatorInstance() { return core_runtime::GetFrameworkAllocator(); }

// --- The incoming call under dispatch ------------------------------------------------------

// The IncomingCallRecord's generation advanced (wrapping), its flag byte cleared and its outcome
// the success {0x00010001, location, 27}; its two words kept.
void AdvanceGenerationAndClearResult(uint32_t record);
// The scope (IncomingCallScopeRecord at `scope`): registry and record stored, the record's
// generation advanced and outcome cleared, then the record pushed on the registry's stack of
// calls (its removal notice: observers -1024..-1 told), so it is the host's current call. Returns
// the scope.
uint32_t EnterIncomingCallScope(uint32_t scope, uint32_t registry, uint32_t record);
// The registry's addition notice for the record: observers 1..1024 told, the last entry of the
// stack taken off.
void LeaveIncomingCallScope(uint32_t scope);
// The FrameworkResult at `result` copied into the record's outcome.
void SetIncomingCallOutcome(uint32_t record, uint32_t result);

}  // namespace tavo::online::call_handlers

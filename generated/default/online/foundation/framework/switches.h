// Process-wide switches and hooks of the framework that its users set during start-up, before its
// threads run, and read without a lock afterwards: the range hooks, the framework setting and its
// default, the hooked handle's acquire and release hooks, the current value, the latch; and the
// framework's thin platform calls. A framework reset puts every one back to its start value.
//
// The other switches of the same data live with their users: the locking switch in
// core_runtime/locks/framework_lock.h, the allocation hooks and the block header size in
// core_runtime/allocation/framework_allocator.h (FrameworkRawAlloc is RawFrameworkAlloc,
// EnsureBlockHeaderSize and BlockHeaderAddress are GetAllocationHeaderSize and
// BlockFromUserPointer), the switch words and bytes in foundation/sockets/network_settings.h, the event
// counter table in strings/diagnostics/diagnostic_counters.h, and the set-up object is the random seeder of
// core_runtime/numbers/global_random.h.
#pragma once

#include <cstdint>

#include "online/core_runtime/numbers/global_random.h"

namespace tavo::online::foundation {

// The set-up object: the one the framework's set-up makes and the buffer layer's clean-up frees.
inline uint32_t GetSetupObject() {
  return core_runtime::RandomSeederInstance();
}

// --- Range hooks ----------------------------------------------------------------------------

// Guest functions (object) -> u32, or 0. The protocol layer installs them.
uint32_t GetRangeHookA();
uint32_t GetRangeHookB();
void SetRangeHookA(uint32_t function);
void SetRangeHookB(uint32_t function);
// 0 without the hook; else 1 when low < hook(object) < high (unsigned), low and high the
// object's second and third words.
uint32_t RangeHookAWithin(uint32_t object);
uint32_t RangeHookBWithin(uint32_t object);

// --- The framework setting ------------------------------------------------------------------

// The setting starts as its default (0 unless changed), at start and after a framework reset.
uint32_t GetFrameworkSetting();
void SetFrameworkSetting(uint32_t value);
// setting = default.
void ResetFrameworkSetting();
// Changes the default only.
void SetFrameworkSettingDefault(uint32_t value);

// --- Hooked handle ----------------------------------------------------------------------------

// Guest functions (value) called when a hooked handle is made and released; 0 = none (the
// console image's own values are none here).
void SetHandleHooks(uint32_t acquire, uint32_t release);
// The value in the object's first word, then the acquire hook called with it. Returns object.
uint32_t HookedHandleInit(uint32_t object, uint32_t value);
// The release hook called with the object's first word.
void HookedHandleRelease(uint32_t object);

// --- Current value and latch ------------------------------------------------------------------

// *out = current value, then current value = new_value (out is a guest word).
void SwapCurrentValue(uint32_t out, uint32_t new_value);
// current value = *saved.
void RestoreCurrentValue(uint32_t saved);
// The guest block (one word) that holds the current value; 0 when the guest heap refused it.
uint32_t GetCurrentValueBlock();
// The latch byte; SetLatchIfEnabled sets it to 1 while the latch switch is set.
uint8_t GetLatch();
void SetLatchIfEnabled();
void SetLatchSwitch(uint8_t value);

// --- Platform calls ---------------------------------------------------------------------------

// The framework's assertion stop: the debugger break (logged by the runtime, then on).
void FrameworkDebugBreak();
// Sleeps, not alertable.
void FrameworkSleep(uint32_t milliseconds);
uint32_t FrameworkCurrentThreadId();
// Sets the processor mask of the thread whose handle is the first word of the record that the
// object's fourth word points at.
void ThreadSetAffinity(uint32_t object, uint32_t mask);
// Enter / leave the critical section whose address is the object's first word.
void CriticalSectionEnter(uint32_t object);
void CriticalSectionLeave(uint32_t object);

}  // namespace tavo::online::foundation

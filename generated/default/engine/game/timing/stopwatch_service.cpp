// The stopwatch service's life cycle and slots: start-up and shut-down, creating and releasing
// stopwatches and callback timers, tick rates, and the error report every operation shares.
#include <vdk/guest/guest.h>
#include <vdk/ppc/calls.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/timing/stopwatch_service.h"
#include "script/errors/errors_api.h"

namespace tavo::engine::game {

namespace {

// The platform timer behind the callback kinds does nothing here: creation always succeeds with
// handle 1, release and query answer 0, and its tick rate is 0.
constexpr uint32_t kPlatformTimerHandle = 1;
constexpr uint32_t kPlatformCallbackTickRate = 0;

uint32_t PlatformCreateTimer(uint32_t /*platform_arg*/, uint32_t /*rate*/, uint32_t /*callback*/,
                             vdk::GuestPtr<vdk::be_u32> handle_out) {
  *handle_out = kPlatformTimerHandle;
  return 0;
}

uint32_t PlatformReleaseTimer(uint32_t /*handle*/) { return 0; }

uint32_t PlatformQueryTimer(uint32_t /*rate*/) { return 0; }

bool IsInitialised() { return *kTimerInitCount != 0; }

// Steps in whole 36-byte records, so index 2 lies 72 bytes into the table. The index is not
// checked here; callers keep it below kTimerCount.
vdk::GuestPtr<TimerSlot> Slot(uint32_t index) {
  return kTimerTable.As<TimerSlot>() + static_cast<int32_t>(index);
}

// The first free slot from index 0 upwards, or kTimerCount.
uint32_t FirstFreeSlot() {
  for (uint32_t i = 0; i < kTimerCount; ++i) {
    if (Slot(i)->state == static_cast<uint16_t>(TimerState::kFree)) return i;
  }
  // One past the last valid id, so callers must test for it before passing the result to Slot.
  return kTimerCount;
}

}  // namespace

// Returns the failure value so that a caller can report and leave in one statement. The module
// number is read at each report, so one raised before InitTimers has assigned it still carries the
// unregistered number.
uint32_t FailTimer(TimerError code) {
  script::errors::kRaiseError(kTimerErrorFatalBelow, *kTimerErrorModule, 0, code, 0xFFFFFFFFu, 255,
                              255, 0);
  return kTimerServiceFailed;
}

// Only the low 16 bits of the id count: 0x10003 means slot 3. The failure result 0x7FFF of a
// create call is 32767, so passing it on is reported as a bad id. The order matters: the range is
// checked before the slot is touched, and the free state before the kind, since a released slot
// keeps its old kind.
vdk::GuestPtr<TimerSlot> CheckedTimer(uint32_t timer, bool counter_only) {
  if (!IsInitialised()) [[unlikely]] {
    FailTimer(kTimerErrorNotInitialised);
    return {};
  }
  const uint16_t id = static_cast<uint16_t>(timer);
  if (id >= kTimerCount) [[unlikely]] {
    FailTimer(kTimerErrorBadId);
    return {};
  }
  const vdk::GuestPtr<TimerSlot> slot = Slot(id);
  const TimerSlot& record = *slot;
  if (record.state == static_cast<uint16_t>(TimerState::kFree)) [[unlikely]] {
    FailTimer(kTimerErrorBadId);
    return {};
  }
  if (counter_only && !IsCounterKind(record.kind)) [[unlikely]] {
    FailTimer(kTimerErrorNotCounter);
    return {};
  }
  return slot;
}

// A repeated call returns 0 before the table is cleared, so stopwatches already in use survive it.
uint32_t InitTimers() {
  vdk::guest::Enter(kInitTimers);
  if (*kTimerInitCount != 0) return 0;
  // Zero is TimerState::kFree, so clearing the table also frees every slot.
  vdk::crt::Memset(kTimerTable.address(), 0, sizeof(TimerTable));
  *kTimerUsedCount = 0;
  // The rate is read once here; CreateTimer refuses the kind if it came back as 0.
  kCounterTickRates[kTimerKindPerformanceCounter] =
      kGetTickRateForKind(kTimerKindPerformanceCounter);
  kCallbackTickRates[1] = kPlatformCallbackTickRate;
  // ShutdownTimers leaves this flag and the module number alone, so a later start-up keeps the
  // number it already has.
  if (*kTimerErrorChannelFlag == 0) {
    if (*kTimerErrorModule == script::errors::kUnregisteredModule) {
      *kTimerErrorModule = script::errors::kInitErrorRecords();
    }
    *kTimerErrorChannelFlag = 1;
  }
  *kTimerInitCount = *kTimerInitCount + 1;
  return 0;
}
VDK_GUEST_FUNCTION(kInitTimers, InitTimers);

// Ids run from 0 to 15 and 0 is a valid one, so a caller must compare the result with
// kTimerServiceFailed, not with zero.
uint32_t CreateTimer(uint32_t kind_arg) {
  vdk::guest::Enter(kCreateTimer);
  if (!IsInitialised()) return FailTimer(kTimerErrorNotInitialised);
  if (*kTimerUsedCount >= kTimerCount) return FailTimer(kTimerErrorNoSlot);
  const uint16_t kind = static_cast<uint16_t>(kind_arg);
  // Has to come before the rate lookup, which is indexed by kind and has words for kinds 0 and 1
  // only.
  if (!IsCounterKind(kind)) return FailTimer(kTimerErrorBadKind);
  if (kCounterTickRates[kind] == 0) return FailTimer(kTimerErrorNoRate);
  const uint32_t id = FirstFreeSlot();
  if (id == kTimerCount) return FailTimer(kTimerErrorNoSlot);
  *kTimerUsedCount = *kTimerUsedCount + 1;
  const vdk::GuestPtr<TimerSlot> slot = Slot(id);
  slot->kind = kind;
  slot->state = static_cast<uint16_t>(TimerState::kReset);
  return id;
}
VDK_GUEST_FUNCTION(kCreateTimer, CreateTimer);

// Accepts both counter and callback kinds, hence the false passed to CheckedTimer.
uint32_t DestroyTimer(uint32_t timer) {
  vdk::guest::Enter(kDestroyTimer);
  const vdk::GuestPtr<TimerSlot> slot = CheckedTimer(timer, false);
  if (!slot) return kTimerServiceFailed;
  slot->state = static_cast<uint16_t>(TimerState::kFree);
  // Freeing the slot changed only its state, so the kind can still be read here. The handle and
  // callback are zeroed because DispatchTimerCallback does not look at the state: a callback left
  // behind could still be called for a released timer.
  if (!IsCounterKind(slot->kind)) {
    PlatformReleaseTimer(slot->platform_handle);
    slot->platform_handle = 0;
    slot->callback = 0;
  }
  // The count cannot go below zero, whatever the table's memory was made to hold.
  if (*kTimerUsedCount != 0) *kTimerUsedCount = *kTimerUsedCount - 1;
  return 0;
}
VDK_GUEST_FUNCTION(kDestroyTimer, DestroyTimer);

// Without a prior InitTimers this returns 0 and reports nothing.
uint32_t ShutdownTimers() {
  vdk::guest::Enter(kShutdownTimers);
  if (*kTimerInitCount == 0) return 0;
  for (uint32_t i = 0; i < kTimerCount; ++i) {
    // Free slots are skipped because DestroyTimer would report them as bad ids. The loop must also
    // run before the init count is cleared, or CheckedTimer would refuse each release as not
    // initialised.
    if (Slot(i)->state != static_cast<uint16_t>(TimerState::kFree)) DestroyTimer(i);
  }
  *kTimerInitCount = 0;
  *kTimerUsedCount = 0;
  return 0;
}
VDK_GUEST_FUNCTION(kShutdownTimers, ShutdownTimers);

// Works for both families: kinds 0 and 1 index the counter rates directly, and kind 6 takes
// callback rate 6 - 5 = 1. On failure out is not written.
uint32_t GetTimerTickRate(uint32_t timer, uint32_t out) {
  vdk::guest::Enter(kGetTimerTickRate);
  const vdk::GuestPtr<TimerSlot> slot = CheckedTimer(timer, false);
  if (!slot) return kTimerServiceFailed;
  const uint16_t kind = slot->kind;
  uint32_t rate = 0;  // a kind the service never makes has no rate word
  if (IsCounterKind(kind)) {
    rate = kCounterTickRates[kind];
  } else if (kind == kTimerKindFirstCallback || kind == kTimerKindFirstCallback + 1) {
    rate = kCallbackTickRates[kind - kTimerKindFirstCallback];
  }
  vdk::guest::At<vdk::be_u32>(out) = rate;
  return 0;
}
VDK_GUEST_FUNCTION(kGetTimerTickRate, GetTimerTickRate);

uint32_t GetMillisecondRate(uint32_t out) {
  vdk::guest::Enter(kGetMillisecondRate);
  if (!IsInitialised()) return FailTimer(kTimerErrorNotInitialised);
  vdk::guest::At<vdk::be_u32>(out) = 1000;
  return 0;
}
VDK_GUEST_FUNCTION(kGetMillisecondRate, GetMillisecondRate);

// Sub-kinds 0 and 1 become kinds 5 and 6. A full table is noticed by the slot scan alone, not by
// the used count.
uint32_t CreateCallbackTimer(uint32_t platform_arg, uint32_t callback, uint32_t sub_kind) {
  vdk::guest::Enter(kCreateCallbackTimer);
  if (!IsInitialised()) return FailTimer(kTimerErrorNotInitialised);
  if (sub_kind > 1) return FailTimer(kTimerErrorNoRate);
  const uint32_t id = FirstFreeSlot();
  if (id == kTimerCount) return FailTimer(kTimerErrorNoSlot);
  const vdk::GuestPtr<TimerSlot> slot = Slot(id);
  slot->kind = static_cast<uint16_t>(kTimerKindFirstCallback + sub_kind);
  slot->state = static_cast<uint16_t>(TimerState::kReset);
  vdk::guest::StackLocal<vdk::be_u32> handle;
  if (PlatformCreateTimer(platform_arg, kCallbackTickRates[sub_kind], callback,
                          vdk::GuestPtr<vdk::be_u32>(handle.address())) == kTimerServiceFailed) {
    // The slot was claimed before the platform call, so a failure must free it again. The used
    // count goes up only after success and needs no undoing.
    slot->state = static_cast<uint16_t>(TimerState::kFree);
    return FailTimer(kTimerErrorPlatformFailed);
  }
  slot->platform_handle = *handle;
  slot->callback = callback;
  *kTimerUsedCount = *kTimerUsedCount + 1;
  return id;
}
VDK_GUEST_FUNCTION(kCreateCallbackTimer, CreateCallbackTimer);

// Hands over to the callback with the registers as they stand: it returns to this routine's
// caller with its own result.
void DispatchTimerCallback(vdk::PPCContext& ctx, uint8_t* base) {
  vdk::guest::Enter(kDispatchTimerCallback, ctx);
  // The first argument register carries the platform handle, and it still holds it when the
  // callback is entered.
  const uint32_t handle = ctx.r3.u32;
  for (uint32_t i = 0; i < kTimerCount; ++i) {
    const vdk::GuestPtr<TimerSlot> slot = Slot(i);
    // The lowest matching slot wins and the scan ends there; with no match the routine simply
    // returns.
    if (slot->kind >= kTimerKindFirstCallback && slot->platform_handle == handle &&
        slot->callback != 0) {
      vdk::ppc::CallIndirect(ctx, base, slot->callback);
      return;
    }
  }
}
VDK_GUEST_FUNCTION(kDispatchTimerCallback, DispatchTimerCallback);

uint32_t QueryPlatformTimer() {
  vdk::guest::Enter(kQueryPlatformTimer);
  if (!IsInitialised()) return FailTimer(kTimerErrorNotInitialised);
  return PlatformQueryTimer(kCounterTickRates[kTimerKindNoSource]);
}
VDK_GUEST_FUNCTION(kQueryPlatformTimer, QueryPlatformTimer);

// Not a plain truth value: before start-up it reports an error and answers 0x7FFF, which is also
// non-zero, so callers must compare with 1.
uint32_t IsTimerServiceReady() {
  vdk::guest::Enter(kIsTimerServiceReady);
  if (!IsInitialised()) return FailTimer(kTimerErrorNotInitialised);
  return 1;
}
VDK_GUEST_FUNCTION(kIsTimerServiceReady, IsTimerServiceReady);

void TimerServiceEmptyA() { vdk::guest::Enter(kTimerServiceEmptyA); }
VDK_GUEST_FUNCTION(kTimerServiceEmptyA, TimerServiceEmptyA);

void TimerServiceEmptyB() { vdk::guest::Enter(kTimerServiceEmptyB); }
VDK_GUEST_FUNCTION(kTimerServiceEmptyB, TimerServiceEmptyB);

}  // namespace tavo::engine::game

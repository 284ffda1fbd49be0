// Starting, stopping, holding, reading and resetting one stopwatch. Counts are two words, the
// low word first; "now" is read from the stopwatch kind's counter.
#include <cstddef>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/timing/stopwatch_service.h"

namespace tavo::engine::game {

namespace {

// Turns a member pointer into the guest address of that count, because the counter read and the
// 64-bit count helpers take addresses, not references.
uint32_t CountAddress(const vdk::GuestPtr<TimerSlot>& slot, TickCount TimerSlot::*count) {
  return slot.Field(count).address();
}

void ClearCount(TickCount& count) {
  count.low = 0;
  count.high = 0;
}

TimerState StateOf(const vdk::GuestPtr<TimerSlot>& slot) {
  return static_cast<TimerState>(static_cast<uint16_t>(slot->state));
}

void SetState(const vdk::GuestPtr<TimerSlot>& slot, TimerState state) {
  slot->state = static_cast<uint16_t>(state);
}

}  // namespace

// Opens a new interval at the counter's present value. From held it resumes: with 500 held and a
// start at 10000, a read at 10200 gives 10200 - 10000 + 500 = 700. From any other state, running
// included, the count begins again at zero.
uint32_t StartTimer(uint32_t timer) {
  vdk::guest::Enter(kStartTimer);
  const vdk::GuestPtr<TimerSlot> slot = CheckedTimer(timer, true);
  if (!slot) return kTimerServiceFailed;
  kReadCounter(slot->kind, CountAddress(slot, &TimerSlot::start));
  // Must look at the old state, so it has to come before SetState; afterwards a held stopwatch
  // could not be told apart and would lose its count.
  if (StateOf(slot) != TimerState::kHeld) ClearCount(slot->accumulated);
  SetState(slot, TimerState::kRunning);
  return 0;
}
VDK_GUEST_FUNCTION(kStartTimer, StartTimer);

// Leaves the slot so that GetTimerElapsed can work out stop - start + accumulated. Stopping a
// stopwatch that is already stopped keeps the first stop count.
uint32_t StopTimer(uint32_t timer) {
  vdk::guest::Enter(kStopTimer);
  const vdk::GuestPtr<TimerSlot> slot = CheckedTimer(timer, true);
  if (!slot) return kTimerServiceFailed;
  switch (StateOf(slot)) {
    case TimerState::kRunning:
      kReadCounter(slot->kind, CountAddress(slot, &TimerSlot::stop));
      break;
    case TimerState::kHeld:
      // The stopped stopwatch then reads the held count.
      slot->stop = slot->accumulated;
      // The held count now sits in stop, so start and accumulated must be zero: 500 - 0 + 0 reads
      // 500, while a kept accumulated count would add it twice.
      ClearCount(slot->accumulated);
      ClearCount(slot->start);
      break;
    default:
      break;
  }
  SetState(slot, TimerState::kStopped);
  return 0;
}
VDK_GUEST_FUNCTION(kStopTimer, StopTimer);

// Folds the open interval into the accumulated count: start 1000, now 1600 and 200 carried give
// 800. From the other states only the state word changes.
uint32_t PauseTimer(uint32_t timer) {
  vdk::guest::Enter(kPauseTimer);
  const vdk::GuestPtr<TimerSlot> slot = CheckedTimer(timer, true);
  if (!slot) return kTimerServiceFailed;
  if (StateOf(slot) == TimerState::kRunning) {
    vdk::guest::StackLocal<TickCount> now;
    kReadCounter(slot->kind, now.address());
    kSubtractCount64(now.address(), CountAddress(slot, &TimerSlot::start));
    kAddCount64(now.address(), CountAddress(slot, &TimerSlot::accumulated));
    slot->accumulated = *now;
  }
  SetState(slot, TimerState::kHeld);
  return 0;
}
VDK_GUEST_FUNCTION(kPauseTimer, PauseTimer);

uint32_t HoldTimer(uint32_t timer, uint32_t count) {
  vdk::guest::Enter(kHoldTimer);
  const vdk::GuestPtr<TimerSlot> slot = CheckedTimer(timer, true);
  if (!slot) return kTimerServiceFailed;
  slot->accumulated = vdk::guest::At<TickCount>(count);
  SetState(slot, TimerState::kHeld);
  return 0;
}
VDK_GUEST_FUNCTION(kHoldTimer, HoldTimer);

// Leaves the slot unchanged, so it can be polled while the stopwatch runs. On failure out is not
// written.
uint32_t GetTimerElapsed(uint32_t timer, uint32_t out) {
  vdk::guest::Enter(kGetTimerElapsed);
  const vdk::GuestPtr<TimerSlot> slot = CheckedTimer(timer, true);
  if (!slot) return kTimerServiceFailed;
  const TimerSlot& record = *slot;
  const uint32_t start = slot.address() + static_cast<uint32_t>(offsetof(TimerSlot, start));
  const uint32_t accumulated =
      slot.address() + static_cast<uint32_t>(offsetof(TimerSlot, accumulated));
  switch (static_cast<TimerState>(static_cast<uint16_t>(record.state))) {
    case TimerState::kRunning:
      kReadCounter(record.kind, out);
      kSubtractCount64(out, start);
      kAddCount64(out, accumulated);
      break;
    case TimerState::kStopped:
      vdk::guest::At<TickCount>(out) = record.stop;
      kSubtractCount64(out, start);
      kAddCount64(out, accumulated);
      break;
    case TimerState::kReset:
    // No interval is open in these states, so the accumulated count is the whole reading.
    case TimerState::kHeld:
      vdk::guest::At<TickCount>(out) = record.accumulated;
      break;
    default:
      break;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kGetTimerElapsed, GetTimerElapsed);

// The slot stays claimed and keeps its kind; only DestroyTimer gives it back.
uint32_t ResetTimer(uint32_t timer) {
  vdk::guest::Enter(kResetTimer);
  const vdk::GuestPtr<TimerSlot> slot = CheckedTimer(timer, true);
  if (!slot) return kTimerServiceFailed;
  ClearCount(slot->start);
  ClearCount(slot->stop);
  ClearCount(slot->accumulated);
  SetState(slot, TimerState::kReset);
  return 0;
}
VDK_GUEST_FUNCTION(kResetTimer, ResetTimer);

}  // namespace tavo::engine::game

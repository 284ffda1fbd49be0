// What the stopwatch service's files share: its error report and the checks every
// per-stopwatch operation makes.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "engine/game/timing/stopwatch_records.h"

namespace tavo::engine::game {

// Every report of the service is below nothing fatal (threshold 1).
inline constexpr uint16_t kTimerErrorFatalBelow = 1;

using TimerError = uint16_t;
inline constexpr TimerError kTimerErrorNotInitialised = 2;
inline constexpr TimerError kTimerErrorBadKind = 3;
inline constexpr TimerError kTimerErrorNoRate = 4;
inline constexpr TimerError kTimerErrorBadId = 5;
inline constexpr TimerError kTimerErrorNotCounter = 6;
inline constexpr TimerError kTimerErrorNoSlot = 7;
inline constexpr TimerError kTimerErrorPlatformFailed = 9;

// Reports the code through the error records and answers the failure result 0x7FFF.
uint32_t FailTimer(TimerError code);

inline bool IsCounterKind(uint32_t kind) {
  return kind == kTimerKindNoSource || kind == kTimerKindPerformanceCounter;
}

// The slot of a timer id once the service is initialised and the slot is in use (and, when
// counter_only, of a counter kind); a null pointer after the failure is reported.
vdk::GuestPtr<TimerSlot> CheckedTimer(uint32_t timer, bool counter_only);

}  // namespace tavo::engine::game

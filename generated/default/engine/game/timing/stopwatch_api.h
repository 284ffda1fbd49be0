// The stopwatch service: the entries beside the ones game_api.h declares (InitTimers, CreateTimer,
// StartTimer, StopTimer, GetTimerElapsed, ResetTimer, GetTimerTickRate, GetTickRateForKind,
// GetTimeMilliseconds, WaitMilliseconds). A stopwatch is named by its slot, 0 to 15; every
// operation answers 0 (or an id), or kTimerServiceFailed after reporting the error. Counts are
// two words, the low word first (render::collision::TickCount).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "render/collision/collision_api.h"

namespace tavo::engine::game {

// Holds a running stopwatch at its elapsed count (other states: held, counts unchanged).
inline constexpr vdk::guest::Entry<0x82288C38, uint32_t(uint32_t timer)> kPauseTimer;
// Holds the stopwatch at the 8-byte count at the address.
inline constexpr vdk::guest::Entry<0x82288DB0, uint32_t(uint32_t timer, uint32_t count)>
    kHoldTimer;
// Frees the stopwatch's slot.
inline constexpr vdk::guest::Entry<0x82289208, uint32_t(uint32_t timer)> kDestroyTimer;
// Writes 1000 to the word at out.
inline constexpr vdk::guest::Entry<0x82289458, uint32_t(uint32_t out)> kGetMillisecondRate;
// The id of a new callback timer (kind 5 + sub_kind) calling the guest function callback.
inline constexpr vdk::guest::Entry<0x822894E0,
                                   uint32_t(uint32_t platform_arg, uint32_t callback,
                                            uint32_t sub_kind)>
    kCreateCallbackTimer;
// The platform timer's answer (0).
inline constexpr vdk::guest::Entry<0x82289708, uint32_t()> kQueryPlatformTimer;
// 1 once the service is initialised.
inline constexpr vdk::guest::Entry<0x82289780, uint32_t()> kIsTimerServiceReady;
// Destroys every stopwatch and uninitialises the service; 0.
inline constexpr vdk::guest::Entry<0x822897F0, uint32_t()> kShutdownTimers;
// Writes the performance counter to the 8 bytes at out, low word first.
inline constexpr vdk::guest::Entry<0x82289878, void(uint32_t out)> kReadPerformanceCounter;
// The low 32 bits of the performance counter's frequency.
inline constexpr vdk::guest::Entry<0x822898C0, uint32_t()> kGetPerformanceFrequency;
// Kind 1: the performance counter written to the 8 bytes at out, low word first; other kinds
// write nothing.
inline constexpr vdk::guest::Entry<0x82289948, void(uint32_t kind, uint32_t out)> kReadCounter;
// Calls the callback of the first callback timer holding the platform handle (in r3).
inline constexpr vdk::guest::Entry<0x822899F0, vdk::guest::RawSignature> kDispatchTimerCallback;
// Two empty routines of the service.
inline constexpr vdk::guest::Entry<0x822898B8, void()> kTimerServiceEmptyA;
inline constexpr vdk::guest::Entry<0x822898F0, void()> kTimerServiceEmptyB;

// The count arithmetic the service uses (first := first + second, first := first - second).
inline constexpr auto kAddCount64 = render::collision::kAddTicks;
inline constexpr auto kSubtractCount64 = render::collision::kSubtractTicks;

// Busy-waits the image's wait factor times the stopwatch tick rate, on a stopwatch of its own
// that it releases afterwards.
inline constexpr vdk::guest::Entry<0x821007E0, void()> kWaitStopwatchTicks;

}  // namespace tavo::engine::game

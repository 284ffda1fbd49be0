// The stopwatch service's table of 16 stopwatches and its module globals.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "render/collision/ticks_records.h"

namespace tavo::engine::game {

using render::collision::TickCount;

// Kinds: 0 and 1 count (1 the performance counter, 0 has no source); 5 and 6 are callback timers.
inline constexpr uint16_t kTimerKindNoSource = 0;
inline constexpr uint16_t kTimerKindPerformanceCounter = 1;
inline constexpr uint16_t kTimerKindFirstCallback = 5;

enum class TimerState : uint16_t {
  kFree = 0,
  kReset = 1,
  kRunning = 2,
  kStopped = 3,
  kHeld = 4,
};

// One stopwatch.
struct TimerSlot {
  vdk::be_u16 kind;
  vdk::be_u16 state;  // TimerState
  TickCount start;
  TickCount stop;
  TickCount accumulated;  // carried into the next measurement (the held count)
  vdk::be_u32 platform_handle;  // callback kinds only
  vdk::be_u32 callback;         // callback kinds only: guest function
};
VDK_RECORD_SIZE(TimerSlot, 36);
VDK_RECORD_OFFSET(TimerSlot, state, 2);
VDK_RECORD_OFFSET(TimerSlot, start, 4);
VDK_RECORD_OFFSET(TimerSlot, stop, 12);
VDK_RECORD_OFFSET(TimerSlot, accumulated, 20);
VDK_RECORD_OFFSET(TimerSlot, platform_handle, 28);
VDK_RECORD_OFFSET(TimerSlot, callback, 32);

inline constexpr uint32_t kTimerCount = 16;
struct TimerTable {
  TimerSlot slots[kTimerCount];
};
VDK_RECORD_SIZE(TimerTable, 0x240);

inline constexpr vdk::GuestPtr<TimerTable> kTimerTable{0x82C89900};
// Tick rate per counter kind (0, 1) and per callback kind (5, 6).
inline constexpr vdk::GuestPtr<vdk::be_u32> kCounterTickRates{0x82C89B40};
inline constexpr vdk::GuestPtr<vdk::be_u32> kCallbackTickRates{0x82C898F0};
// Slots not free; 1 while the service is initialised; 1 once the module byte is assigned.
inline constexpr vdk::GuestPtr<vdk::be_u16> kTimerUsedCount{0x82B3CB94};
inline constexpr vdk::GuestPtr<vdk::be_u16> kTimerInitCount{0x82B3CB98};
inline constexpr vdk::GuestPtr<vdk::be_u16> kTimerErrorChannelFlag{0x82B3CB9C};
// The service's module number in the error records (255 until assigned).
inline constexpr vdk::GuestPtr<vdk::be_u8> kTimerErrorModule{0x8283D62C};
// The counter frequency GetTimeMilliseconds divides by (0 until read).
inline constexpr vdk::GuestPtr<vdk::be_u32> kCachedCounterFrequency{0x82B3CBA4};

}  // namespace tavo::engine::game

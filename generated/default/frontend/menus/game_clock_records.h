// The game clock's globals: the frame-time ring behind the smoothed frame time, the clock stamps,
// the clock stopwatch's marker and the word that says a zero tick rate was reported.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::frontend::menus {

// The last five clamped frame times (a ring, zero at start), its next write position (0..4) and
// the number of samples taken (0..5, saturating).
inline constexpr uint32_t kFrameTimeRingSize = 5;
inline constexpr vdk::GuestPtr<vdk::be_f32> kFrameTimeHistory{0x82BF7420};
inline constexpr vdk::GuestPtr<vdk::be_u32> kFrameTimeIndex{0x8287617C};
inline constexpr vdk::GuestPtr<vdk::be_u32> kFrameTimeSamples{0x82876178};
// Two 8-byte stamps: pausing the clock copies the first into the second.
inline constexpr vdk::GuestPtr<vdk::be_u64> kClockStampNow{0x82BF7410};
inline constexpr vdk::GuestPtr<vdk::be_u64> kClockStampPaused{0x82BF7408};
// The id + 1 of the stopwatch ClockInit made (0 before), so that a later ClockInit reuses it.
inline constexpr vdk::GuestPtr<vdk::be_u32> kClockStopwatchMade{placed::kClockStopwatchMade.first};
// Set once the clock has said that the engine left its ticks per millisecond at 0.
inline constexpr vdk::GuestPtr<vdk::be_u32> kZeroTickRateSaid{placed::kFrontEndDataGlobals.first};
static_assert(sizeof(vdk::be_u32) <= placed::kFrontEndDataGlobals.size);

}  // namespace tavo::frontend::menus

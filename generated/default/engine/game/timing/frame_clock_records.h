// The frame clock's module globals (its fields of the engine state block are in
// engine_state_records.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/kernel/time.h>

#include "engine/game/engine_state_records.h"
#include "render/collision/ticks_records.h"

namespace tavo::engine::game {

// Counter ticks measured but not yet turned into whole milliseconds.
inline constexpr vdk::GuestPtr<vdk::be_u32> kClockTickRemainder{0x82876184};
// Ticks since the last refresh of the current local time, 0 to 59.
inline constexpr vdk::GuestPtr<vdk::be_u32> kLocalTimeRefreshCounter{0x82876188};
inline constexpr uint32_t kLocalTimeRefreshTicks = 60;
// The local time taken once at module initialisation, and the one the tick refreshes.
inline constexpr vdk::GuestPtr<vdk::kernel::SystemTimeRecord> kStartLocalTime{0x82BFE4E0};
inline constexpr vdk::GuestPtr<vdk::kernel::SystemTimeRecord> kCurrentLocalTime{0x82BFE4F0};
// Mixed with the game time every tick; a seed source of the engine's random numbers.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEntropyWord{0x82BCE058};

// The clock's two saved stopwatch counts in the stopwatch service's layout (low word first).
inline constexpr auto kLastElapsedCount =
    EngineStateField<render::collision::TickCount>(offsetof(EngineStateBlock, last_elapsed_count));
inline constexpr auto kPausedElapsedCount = EngineStateField<render::collision::TickCount>(
    offsetof(EngineStateBlock, paused_elapsed_count));
// Frame phase counters 2 to 15 count modulo their index; ClockRestart sets word 0 and clears 1..15.
inline constexpr uint32_t kFirstPhaseCounter = 2;
inline constexpr uint32_t kPhaseCounterWords = 16;

}  // namespace tavo::engine::game

// The frame clock: the per-frame tick that turns the clock stopwatch into engine milliseconds.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Once per frame: frame counter +1, the stopwatch's elapsed ticks since the last tick turned into
// whole milliseconds (the fraction carried), game time advanced, smoothed frame time, entropy
// word, frame phase counters, and the local time every 60th tick.
inline constexpr vdk::guest::Entry<0x8210D5B8, void()> kFrameClockTick;
// The frame counter (engine state block +0x64); reached through a function table of the image.
inline constexpr vdk::guest::Entry<0x8210D7B0, uint32_t()> kGetFrameCount;

}  // namespace tavo::engine::game

// Stopwatch entries the clock calls before the stopwatch service's header declares them
// (owner: the stopwatch service's developer).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Loads the stopwatch's accumulated count from the 8 bytes at count (low word first) and marks it
// held; 0, or 0x7FFF for an invalid id.
inline constexpr vdk::guest::Entry<0x82288DB0, uint32_t(uint32_t timer, uint32_t count)>
    kHoldTimer;

}  // namespace tavo::engine::game

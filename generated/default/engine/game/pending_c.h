// Entries of the game entry module built elsewhere that the controller pause calls; declared here
// until their owner lands them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// The full-screen quad over the full-screen view (the fatal-error loop's and small entries'
// topic): r3 and r4 unused, r5 passed on to the overlay drawing.
inline constexpr vdk::guest::Entry<0x82110EF0,
                                   void(uint32_t unused_a, uint32_t unused_b, uint32_t overlay)>
    kDrawFullScreenQuad;

}  // namespace tavo::engine::game

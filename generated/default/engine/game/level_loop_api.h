// Entries of this module whose bodies come with the game main, the level loop, the frame step
// and the display set-up: the entry thunks, the loading-frame thread and the controller pause
// call them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// The level loop: 1 when the mode is 2, 6 or 8; 1 when the mode is 2; the set-up and the
// tear-down by mode.
inline constexpr vdk::guest::Entry<0x820FE5D0, uint32_t()> kIsLevelEnding;
inline constexpr vdk::guest::Entry<0x820FE5B0, uint32_t()> kIsEngineQuitting;
inline constexpr vdk::guest::Entry<0x820FF340, void()> kInitLevel;
inline constexpr vdk::guest::Entry<0x820FF638, void()> kEndLevel;
// The display set-up: 1 on success.
inline constexpr vdk::guest::Entry<0x82806208, uint32_t()> kSetUpDisplay;

// The main thread's handle word that the game main keeps.
inline constexpr vdk::guest::Entry<0x828067C8, uint32_t()> kGetMainThreadHandle;
// Advances the whole game by one frame.
inline constexpr vdk::guest::Entry<0x820FF708, void()> kRunFrameStep;
// The full-screen quad over the full-screen view: r3 and r4 unused, r5 passed on to the overlay
// drawing.
inline constexpr vdk::guest::Entry<0x82110EF0,
                                   void(uint32_t unused_a, uint32_t unused_b, uint32_t overlay)>
    kDrawFullScreenQuad;

}  // namespace tavo::engine::game

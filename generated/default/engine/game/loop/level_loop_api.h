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
inline constexpr auto kLevelInit = kInitLevel;
inline constexpr vdk::guest::Entry<0x820FF638, void()> kEndLevel;
// Runs levels (set-up, frame steps, tear-down) until the engine mode is 2, then the platform
// services' end-of-run step.
inline constexpr vdk::guest::Entry<0x828063D8, void()> kRunMainLoop;
// The quit tear-down: memory phase 0, the secondary views, the input records, the global sound
// data, the animation, object and front-end tear-downs.
inline constexpr vdk::guest::Entry<0x820FFA80, void()> kTearDownGameWorld;
// The object restart: the object placement, the object module and the effects reset.
inline constexpr vdk::guest::Entry<0x820FFB18, void()> kResetLevelObjects;
// One pass of the main loop's body: the main view-group copy, the frame step and the platform
// notification pump.
inline constexpr vdk::guest::Entry<0x82806358, void()> kRunOneFrame;
// The level loop without the view-group copy and the notification pump; returns 0.
inline constexpr vdk::guest::Entry<0x820FF8F8, uint32_t()> kRunLevelLoopWithoutPump;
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

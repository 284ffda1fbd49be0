// The controller pause: the game held paused while a pad needs attention, and the no-controller
// screen.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Once per frame: pauses the game (and one extra sound pause) on the rising edge of
// ControllerPauseCheck, resumes on the falling edge only what it paused itself.
inline constexpr vdk::guest::Entry<0x82111248, void()> kControllerPauseStep;
// 1 while the game must be held paused for a pad that needs attention, else 0.
inline constexpr vdk::guest::Entry<0x82111048, uint32_t()> kControllerPauseCheck;
// A drawing handler of the image's tables: with no active pad and the screen gate 0, draws the
// full-screen quad (its third argument passed on unchanged) and returns 1; else 0.
inline constexpr vdk::guest::Entry<0x821111C0,
                                   uint32_t(uint32_t unused_a, uint32_t unused_b, uint32_t overlay)>
    kDrawNoControllerScreen;

}  // namespace tavo::engine::game

// The audio settings block's volumes: reset to the defaults and sent again at each level start.
// The five setters themselves are declared in game_api.h.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Applies the default volumes through the setters: B 90, sound and movie 90, A 127, C 90, D 90.
// Harmless before the sound engine is set up: the values are stored and the sends are passed on.
inline constexpr vdk::guest::Entry<0x8210D918, void()> kResetVolumeSettings;
// Sends the stored words through the setters again: word 0, sound and movie, B, C, D (volume A
// keeps the value last sent).
inline constexpr vdk::guest::Entry<0x8210D960, void()> kReapplyVolumeSettings;

}  // namespace tavo::engine::game

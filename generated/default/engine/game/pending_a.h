// Entries of this module whose bodies come with another topic of the game entry module, until
// that topic lands.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// The game-state update callback (the game-state update topic); the frame step passes r3 = 0.
inline constexpr vdk::guest::Entry<0x8210FA88, void(uint32_t unused)> kGameStateUpdate;

}  // namespace tavo::engine::game

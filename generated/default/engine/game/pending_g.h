// Entries of other parts of this module that the sector pass and the game-state update call,
// declared here until their own headers land.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

}  // namespace tavo::engine::game

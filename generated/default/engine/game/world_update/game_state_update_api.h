// The game-state update: the callback the frame step runs first in every frame.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Advances the game world by one frame: the frame record cache, the sound engine, the pause
// decision, the transform stamp, the player-object hand-over, the sector pass, the object passes,
// the first view's camera object (anchor and follow), the view slots and the frame-time report.
// While paused only the first three and the camera object's anchor run.
inline constexpr vdk::guest::Entry<0x8210FA88, void()> kGameStateUpdate;

}  // namespace tavo::engine::game

// The cinematic letterbox: the bars' per-frame step (start and floor are in game_api.h).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Moves the letterbox level one frame towards the floor (rate > 0) or back to 100 (rate -1) and
// gives every scene view the band; the view drawing callback calls it once per view.
inline constexpr vdk::guest::Entry<0x8210DA78, void()> kLetterboxStep;

}  // namespace tavo::engine::game

// Leaving a level through an exit: the next level requested (the level loop loads it at the end
// of the frame) or, for an entry point of the running level, a warp of the focus node there. The
// carry-over flag says whether the next unload keeps the level's objects.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// GoToNextLevel (0x82102CA8) is kGoToNextLevel in game_api.h: one argument, the target name; the
// second register its callers pass is not read.

// As GoToNextLevel without the revisit hooks, the special-level adjustment, the revisit rule and
// the sound stop; sets the carry-over flag first, and returns at once (flag kept) when the
// reference node's or the focus node's sector is missing or has a zero byte +0x7E while memory
// phase 2 is enabled.
inline constexpr vdk::guest::Entry<0x821030F0, void(uint32_t target)> kGoToLevelDirect;

// Stores the carry-over flag (the low byte). The flag is read with kGetKeepObjectsByte
// (game_api.h), also called GetCarryOverFlag.
inline constexpr vdk::guest::Entry<0x82103478, void(uint8_t flag)> kSetCarryOverFlag;

// The longest target name the name handling takes (the state block's name fields hold 29
// characters and the terminator); longer ones are refused with a log.
inline constexpr uint32_t kMaxTargetNameLength = 29;

}  // namespace tavo::engine::game

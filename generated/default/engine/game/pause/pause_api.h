// Pausing and resuming the game: the pause flag, the game clock, the sound pause and the saved
// transform update stamp; the second pause-state byte and the engine mode byte.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// IsGamePaused (0x82102528) is declared in game_api.h.

// Sets the pause flag, saves the scene's transform update stamp, pauses the game clock and pushes
// one sound pause. Not nested: each call does all of it again.
inline constexpr vdk::guest::Entry<0x82102568, void()> kPauseGame;
// Clears the pause flag, puts the saved stamp back, resumes the game clock and pops one sound
// pause.
inline constexpr vdk::guest::Entry<0x821025B0, void()> kResumeGame;
// The second pause-state byte (engine state block +0x6CA), which the UI page drawer consults while
// the pause flag is clear.
inline constexpr vdk::guest::Entry<0x82102538, uint8_t()> kGetSecondPauseState;
inline constexpr vdk::guest::Entry<0x82102548, void(uint32_t value)> kSetSecondPauseState;
// The engine mode byte (engine state block +0).
inline constexpr vdk::guest::Entry<0x82102558, uint8_t()> kGetEngineModeByte;

}  // namespace tavo::engine::game

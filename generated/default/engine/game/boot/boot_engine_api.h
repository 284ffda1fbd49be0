// The engine boot: the state block reset, the clock, views, sound, movies and loading animation,
// the game-wide tables, the game language, the level folders and the saved transforms.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Runs from level init in modes 1 and 10.
inline constexpr vdk::guest::Entry<0x82100330, void()> kBootEngine;
// Resets the boot fields of the engine state block; returns 1.
inline constexpr vdk::guest::Entry<0x82100050, uint32_t()> kResetEngineState;
// The region movie (only for console game region 0xFF), then the start-up movie.
inline constexpr vdk::guest::Entry<0x82100150, void()> kPlayStartupMovies;
inline constexpr vdk::guest::Entry<0x82100108, void()> kPlayRegionMovie;
// Starts the background render thread with the loading animation's first delay and the language.
inline constexpr vdk::guest::Entry<0x821001B8, void()> kStartLoadingAnimation;
// The object layer's default limits (row 0 of the limit table; nonzero entries kept).
inline constexpr vdk::guest::Entry<0x82100220, void()> kSetDefaultLimitTable;
// Builds the level folder list into engine state block +0x618 and sets the entry word to
// 0x00FF00FF.
inline constexpr vdk::guest::Entry<0x82101A18, void()> kBuildLevelFolderList;

uint32_t ResetEngineState();
void BootEngine();

}  // namespace tavo::engine::game

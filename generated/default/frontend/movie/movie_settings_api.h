// The movie settings: read from the configuration file at start-up, the playback level.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::frontend::movie {

// Sets the first setting and the playback level: requested capped at 4, raised to the minimum
// level; then the level count and flag (also the player's option routine).
inline constexpr vdk::guest::Entry<0x8222C840, void(uint8_t first, uint8_t requested)>
    kSetMoviePlaybackOption;

// Reads the movie settings, then applies the first setting with the minimum level as the
// requested level.
void InitMovieSettings();
// Reads the four settings from the configuration file (defaults when absent).
void ReadMovieSettings();
void SetMoviePlaybackOption(uint8_t first, uint8_t requested);

}  // namespace tavo::frontend::movie

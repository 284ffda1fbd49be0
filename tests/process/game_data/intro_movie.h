// The start-up movie of the data set: the movie the boot plays (the image's start-up movie name)
// when the launch line names no level, a first-generation movie file of a few frames with one
// sound track, in the movies folder the movie player's path names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::test::game_data {

// The start-up movie name (the text at 0x82005380, at most 7 characters) and its file under the
// game data root: the player's path "game:\movies\<name>.bik".
inline constexpr uint32_t kStartupMovieNameAddress = 0x82005380;
inline constexpr uint32_t kStartupMovieNamePlace = 8;
inline constexpr std::string_view kStartupMovieName = "intro";
inline constexpr std::string_view kStartupMovieFile = "movies/intro.bik";
// Its shape: 64 x 48 pixels, 30 frames a second, 12 frames (0.4 seconds), one sound track.
inline constexpr uint32_t kIntroMovieWidth = 64;
inline constexpr uint32_t kIntroMovieHeight = 48;
inline constexpr uint32_t kIntroMovieFrames = 12;
inline constexpr uint32_t kIntroMovieRate = 30;
inline constexpr uint16_t kIntroMovieSampleRate = 22050;

std::vector<uint8_t> IntroMovieBytes();
bool WriteIntroMovie(const std::filesystem::path& root, std::string* error = nullptr);

}  // namespace tavo::test::game_data

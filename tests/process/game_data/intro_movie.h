// The start-up movie of the data set: the movie the boot plays (the image's start-up movie name)
// when the launch line names no level, a first-generation movie file of a few frames with one
// sound track, in the movies folder the movie player's path names; and the subtitle file the boot
// loads before it, with the movie's line in English and in French.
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

// The subtitle file under the game data root: the boot's subtitle path is the shared path
// buffer's text at that point (the data folder, `game:\data\`), the data files' folder `data\`
// and the name `subtitles.dat`.
inline constexpr std::string_view kSubtitleFile = "data/data/subtitles.dat";
// The movie players' language tracks the lines are filed under: English and French.
inline constexpr uint8_t kSubtitleTrackEnglish = 1;
inline constexpr uint8_t kSubtitleTrackFrench = 2;

// One line of the subtitle file: its language track, the first and last millisecond of its span
// (counted from the movie's first frame, both shown) and its text.
struct IntroSubtitle {
  uint8_t track;
  uint32_t start_ms;
  uint32_t end_ms;
  std::string_view text;
};
// The start-up movie's lines: one in each language over the whole movie, however long its frames
// take in a run (a minute, beyond the runs' guard).
inline constexpr IntroSubtitle kIntroSubtitles[] = {
    {kSubtitleTrackEnglish, 0, 59999, "Long ago, the valley slept."},
    {kSubtitleTrackFrench, 0, 59999, "Il y a longtemps, la vallee dormait."},
};
// The line of a language track, empty when the file has none.
std::string_view IntroSubtitleText(uint8_t track);

// The movie key of a movie name: h = h x 33 + each byte in lower case (32-bit), modulo 50.
uint32_t MovieNameKey(std::string_view name);

// The subtitle file's bytes (little-endian): the record count, 20-byte records (track, three
// reserved zero bytes, the movie key, the span, the text index), the text count, each text as its
// length and its bytes.
std::vector<uint8_t> IntroSubtitleFileBytes();
bool WriteIntroSubtitles(const std::filesystem::path& root, std::string* error = nullptr);

}  // namespace tavo::test::game_data

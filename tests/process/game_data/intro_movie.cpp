/*
 * Builds the bytes of the start-up movie and of its subtitle file, and writes each under the game
 * data root. The subtitle records are tied to the movie by the key MovieNameKey makes from
 * kStartupMovieName. kStartupMovieFile spells the name again, so a rename has to change both
 * constants.
 */
#include "game_data/intro_movie.h"

#include <iterator>

#include "game_data/asset_files.h"
#include "runtime/movie_file_builder.h"

namespace tavo::test::game_data {

static_assert(kStartupMovieName.size() < kStartupMovieNamePlace);

std::vector<uint8_t> IntroMovieBytes() {
  movie_test::MovieShape shape = movie_test::ZeroMovie(kIntroMovieFrames, 1);
  shape.width = kIntroMovieWidth;
  shape.height = kIntroMovieHeight;
  shape.rate_numerator = kIntroMovieRate;
  shape.rate_denominator = 1;
  shape.tracks[0].sample_rate = kIntroMovieSampleRate;
  return movie_test::BuildMovie(shape);
}

std::string_view IntroSubtitleText(uint8_t track) {
  for (const IntroSubtitle& line : kIntroSubtitles) {
    if (line.track == track) return line.text;
  }
  return {};
}

uint32_t MovieNameKey(std::string_view name) {
  uint32_t h = 0;
  for (const char c : name) {
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    // The signed step makes a byte from 0x80 up count as negative on every host, so 0xE9 adds -23,
    // and the 32-bit sum wraps. "intro" sums to 128604972, so its key is 22.
    h = h * 33 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(lower)));
  }
  return h % 50;
}

std::vector<uint8_t> IntroSubtitleFileBytes() {
  std::vector<uint8_t> bytes;
  const auto put16 = [&bytes](size_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
  };
  const auto put32 = [&bytes](uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<uint8_t>(value >> shift));
  };
  const uint32_t key = MovieNameKey(kStartupMovieName);
  put16(std::size(kIntroSubtitles));
  // The index counts lines in table order, so the text loop below must walk the table in the same
  // order. With these two lines the records end at byte 42 and the first text's characters start
  // at byte 46.
  uint32_t text_index = 0;
  for (const IntroSubtitle& line : kIntroSubtitles) {
    bytes.insert(bytes.end(), {line.track, 0, 0, 0});
    put32(key);
    put32(line.start_ms);
    put32(line.end_ms);
    put32(text_index++);
  }
  put16(std::size(kIntroSubtitles));
  for (const IntroSubtitle& line : kIntroSubtitles) {
    put16(line.text.size());
    bytes.insert(bytes.end(), line.text.begin(), line.text.end());
  }
  return bytes;
}

bool WriteIntroSubtitles(const std::filesystem::path& root, std::string* error) {
  const std::filesystem::path file = root / std::string(kSubtitleFile);
  if (WriteAssetFile(file, IntroSubtitleFileBytes())) return true;
  if (error != nullptr) *error = "cannot write " + file.string();
  return false;
}

bool WriteIntroMovie(const std::filesystem::path& root, std::string* error) {
  const std::filesystem::path file = root / std::string(kStartupMovieFile);
  if (WriteAssetFile(file, IntroMovieBytes())) return true;
  if (error != nullptr) *error = "cannot write " + file.string();
  return false;
}

}  // namespace tavo::test::game_data

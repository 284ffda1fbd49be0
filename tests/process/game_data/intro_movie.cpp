#include "game_data/intro_movie.h"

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

bool WriteIntroMovie(const std::filesystem::path& root, std::string* error) {
  const std::filesystem::path file = root / std::string(kStartupMovieFile);
  if (WriteAssetFile(file, IntroMovieBytes())) return true;
  if (error != nullptr) *error = "cannot write " + file.string();
  return false;
}

}  // namespace tavo::test::game_data

// The player's default movie volume: kept as level x 206, read back as a level.
#include <vdk/guest/guest.h>
#include <vdk/ppc/integer.h>

#include "frontend/movie/movie_api.h"
#include "frontend/movie/movie_records.h"

namespace tavo::frontend::movie {

void SetDefaultMovieVolume(uint32_t level) {
  vdk::guest::Enter<"SetDefaultMovieVolume">();
  *kDefaultMovieVolume = level * kMovieVolumePerLevel;
}

uint32_t GetDefaultMovieVolume() {
  vdk::guest::Enter<"GetDefaultMovieVolume">();
  return vdk::ppc::DivideWordUnsigned(*kDefaultMovieVolume, kMovieVolumePerLevel);
}

}  // namespace tavo::frontend::movie

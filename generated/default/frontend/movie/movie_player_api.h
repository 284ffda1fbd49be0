// The movie player: plays one movie synchronously (entry kPlayMovie), its own audio engine, the
// sound track of the console language.
#pragma once

#include <cstdint>

namespace tavo::frontend::movie {

// PlayMovie (entry kPlayMovie): plays the named movie file (0: the movie table's selected entry)
// to its end, a skip or the platform flag. stop_sounds stops every game sound first; volume is
// every sound track's (-1: the default movie volume); skippable lets the skip control end it.
void PlayMovie(uint32_t name, uint8_t stop_sounds, int32_t volume, uint8_t skippable);
// The movie's own audio engine and mastering voice; without both the kit is not told to use
// them. The release is safe in any state.
void CreateMovieAudio();
void ReleaseMovieAudio();
// The sound track of a console language: German 5, French 2, Spanish 3, Italian 4, others 1.
uint32_t MovieTrackForLanguage(uint32_t language);

}  // namespace tavo::frontend::movie

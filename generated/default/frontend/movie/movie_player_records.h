// The movie player's state: one static record of the movie module, in its placed block (its
// default volume is a word of its own, kDefaultMovieVolume).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::frontend::movie {

struct MoviePlayerState {
  vdk::be_u32 movie;           // +0 the movie kit's handle; 0 while no movie is open
  vdk::be_u32 skip_control;    // +4 the control record that skips a movie; 0: none
  vdk::be_u8 skipped;          // +8 1 when the skip control ended the movie
  vdk::Pad<3> pad_9;
  vdk::be_u32 repeat;          // +12
  vdk::be_u32 movie_name;      // +16 the file name of the movie playing (or played last)
  vdk::be_u32 start_tick;      // +20 the tick count (ms) when the first frame was to be shown
  vdk::be_u32 language_track;  // +24 1 to 5: the sound track and the subtitle language
};
VDK_RECORD_OFFSET(MoviePlayerState, movie_name, 16);
VDK_RECORD_OFFSET(MoviePlayerState, language_track, 24);
VDK_RECORD_SIZE(MoviePlayerState, 28);
static_assert(sizeof(MoviePlayerState) <= placed::kMoviePlayerGlobals.size);

inline constexpr vdk::GuestPtr<MoviePlayerState> kMoviePlayerState{
    placed::kMoviePlayerGlobals.first};

}  // namespace tavo::frontend::movie

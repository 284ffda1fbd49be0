// The movie player's state: one static record of the movie module, in its placed block (its
// default volume is a word of its own, kDefaultMovieVolume).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::frontend::movie {

inline constexpr uint32_t kMoviePathBytes = 260;
inline constexpr uint32_t kMoviePlayerTextBytes = 32;

struct MoviePlayerState {
  vdk::be_u32 movie;           // +0 the movie kit's handle; 0 while no movie is open
  vdk::be_u32 skip_control;    // +4 the control record that skips a movie; 0: none
  vdk::be_u8 skipped;          // +8 1 when the skip control ended the movie
  vdk::Pad<3> pad_9;
  vdk::be_u32 repeat;          // +12
  vdk::be_u32 movie_name;      // +16 the file name of the movie playing (or played last)
  vdk::be_u32 start_tick;      // +20 the tick count (ms) when the first frame was to be shown
  vdk::be_u32 language_track;  // +24 1 to 5: the sound track and the subtitle language
  vdk::be_u32 audio_engine;     // +28 the movie's own audio engine; 0: none
  vdk::be_u32 mastering_voice;  // +32 its mastering voice; 0: none
  vdk::be_u32 audio_ready;      // +36 1 after both exist and the kit was told to use them
  vdk::be_u32 track_list;       // +40 the one track number of a track selection
  char path[kMoviePathBytes];   // +44 the path played
  char compared_path[kMoviePathBytes];  // +304 the designated movie's path, for the award
  char skip_control_name[kMoviePlayerTextBytes];  // +564
};
VDK_RECORD_OFFSET(MoviePlayerState, movie_name, 16);
VDK_RECORD_OFFSET(MoviePlayerState, language_track, 24);
VDK_RECORD_OFFSET(MoviePlayerState, audio_engine, 28);
VDK_RECORD_OFFSET(MoviePlayerState, track_list, 40);
VDK_RECORD_OFFSET(MoviePlayerState, path, 44);
VDK_RECORD_OFFSET(MoviePlayerState, compared_path, 304);
VDK_RECORD_OFFSET(MoviePlayerState, skip_control_name, 564);
VDK_RECORD_SIZE(MoviePlayerState, 596);
static_assert(sizeof(MoviePlayerState) <= placed::kMoviePlayerGlobals.size);

inline constexpr vdk::GuestPtr<MoviePlayerState> kMoviePlayerState{
    placed::kMoviePlayerGlobals.first};

}  // namespace tavo::frontend::movie

namespace tavo::frontend::movie {

// The player's fixed texts (none has a known address in the image: chosen here). The two path
// formats give the same text for the designated movie whatever the data root holds: the boot
// stores the image's root name (at most three characters) over the initial "game:", while the
// movie files stay under "game:".
// The name of the control that skips a movie.
inline constexpr char kSkipMovieControlName[] = "SkipMovie";
// The path of a movie file from its name.
inline constexpr char kMoviePathFormat[] = "game:\\movies\\%s.bik";
// The designated movie (the one whose watching earns an achievement).
inline constexpr char kDesignatedMovieName[] = "ending";
// Its path from the data root, the folder and the name; the root is consumed and printed empty
// ("%.0s") since the movie files do not follow it.
inline constexpr char kDesignatedPathFormat[] = "game:\\%.0s%s\\%s.bik";
inline constexpr char kMovieFolderText[] = "movies";
inline constexpr uint32_t kDesignatedMovieAchievement = 11;
// The front end's flow value while the designated movie is selected.
inline constexpr uint32_t kDesignatedMovieFlowState = 3;

// Kit arguments of the player.
inline constexpr uint32_t kMovieDecodeFlags = 0x303;
inline constexpr uint32_t kDefaultMovieTrack = 1;
inline constexpr int32_t kUseDefaultVolume = -1;
// The most sound tracks a movie file has (the kit's limit).
inline constexpr uint32_t kMaxMovieTracks = 16;
// The audio engine's creation: flags 0 on processor 1.
inline constexpr uint32_t kMovieAudioProcessor = 1;
// The background-music requests of the system layer's music player service (take over, give
// back): message numbers of our choice, the layer accepts every request of that service.
inline constexpr uint32_t kTakeOverBackgroundMusic = 0x0007000B;
inline constexpr uint32_t kGiveBackBackgroundMusic = 0x0007000C;

}  // namespace tavo::frontend::movie

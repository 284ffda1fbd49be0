// Movie playback: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "frontend/movie/movie_path_api.h"
#include "frontend/movie/movie_request_api.h"
#include "frontend/movie/movie_settings_api.h"

namespace tavo::frontend::movie {

// ---- The movie request block and the data-file path, as scripts reach them.
// QueueMovie: stores the option bytes, clears the pending byte, copies the name and looks it up.
inline constexpr vdk::guest::Entry<0x822271E0,
                                   void(uint32_t name, uint8_t skippable, uint8_t extra_option)>
    kQueueMovie;
// ScheduleQueuedMovie (also StartQueuedMovie, RequestMovieStop): marks the queued request pending
// (the byte 0x82C60697); the level-end step plays it.
inline constexpr vdk::guest::Entry<0x822272A0, void()> kStartQueuedMovie;
// PlayQueuedMovieNow (also RunMoviePlayerAtOnce): clears the pending byte and plays the queued
// movie at once.
inline constexpr vdk::guest::Entry<0x82227330, void()> kRunMoviePlayerAtOnce;
// SetMovieOption (also ConfigureMoviePlayer): forwards (32, n) to SetMoviePlaybackOption.
inline constexpr vdk::guest::Entry<0x822271C8, void(uint32_t option, uint8_t value)>
    kConfigureMoviePlayer;
// Copies the fixed data-root path (with its zero) into buffer; with buffer 0 returns the fixed
// path's address instead.
inline constexpr vdk::guest::Entry<0x82226A20, uint32_t(uint32_t buffer)> kCopyDataRootPath;
// The global path buffer the data path builders fill.
inline constexpr vdk::guest::Entry<0x82226B10, uint32_t()> kGetDataPathBuffer;
// Builds the data file's full path in the global path buffer and returns the buffer.
inline constexpr vdk::guest::Entry<0x82226A78, uint32_t(uint32_t name)> kBuildDataFilePath;

// The data-root setter (SetDataRootPath), and the setters of the path slots, in the order the
// start-up calls them: slots 3, 4, 2, 9, 14, 10, 5 and 6.
inline constexpr vdk::guest::Entry<0x822269E0, void(uint32_t text)> kSetDataRootName;
inline constexpr vdk::guest::Entry<0x82226C20, void(uint32_t text)> kSetDataFolderA;
inline constexpr vdk::guest::Entry<0x82226C60, void(uint32_t text)> kSetDataFolderB;
inline constexpr vdk::guest::Entry<0x82226B20, void(uint32_t text)> kSetDataFolderC;
inline constexpr vdk::guest::Entry<0x82226DA0, void(uint32_t text)> kSetDataFolderD;
inline constexpr vdk::guest::Entry<0x82226BE0, void(uint32_t text)> kSetDataFolderE;
inline constexpr vdk::guest::Entry<0x82226DE0, void(uint32_t text)> kSetDataFolderF;
inline constexpr vdk::guest::Entry<0x82226CA0, void(uint32_t text)> kSetDataFolderG;
inline constexpr vdk::guest::Entry<0x82226CE0, void(uint32_t text)> kSetDataFolderH;
// SetMovieVolume: the default movie volume, 0 to 127.
inline constexpr vdk::guest::Entry<0x822271D0, void(uint32_t volume)> kSetMovieVolume;

// Called by the game entry module's boot.
// InitMovieSystem (also StartMovieLayer): registers the movie module's number and runs the movie
// layer's start steps.
inline constexpr vdk::guest::Entry<0x82226E38, void()> kStartMovieLayer;
// Reads the movie layer's game-wide data file.
inline constexpr vdk::guest::Entry<0x8222B5C8, void()> kLoadMovieDataFile;
// PlayMovieNow: plays the named movie to its end; the skippable and second option bytes, the
// stop-sounds flag and the volume.
inline constexpr vdk::guest::Entry<0x82227358,
                                   void(uint32_t name, uint8_t skippable, uint8_t extra_option,
                                        uint8_t stop_sounds, int32_t volume)>
    kPlayMovieNow;
// GetPathSlot(4) (also GetDataPrefix): the data prefix text, path slot 4 (0x82C5EA50).
inline constexpr vdk::guest::Entry<0x82226C90, uint32_t()> kGetDataPrefix;
// Called by the game entry module's level load, set-up and unload.
// PlayScheduledMovie (also MovieLevelChange): plays the scheduled movie at the level end.
inline constexpr vdk::guest::Entry<0x822272B8, void()> kMovieLevelChange;

}  // namespace tavo::frontend::movie

#include "frontend/movie/shader_compile_cache_api.h"
#include "frontend/movie/movie_shaders_api.h"
#include "frontend/movie/subtitle_api.h"
#include "frontend/movie/movie_kit_api.h"
#include "frontend/movie/movie_drawing_api.h"
#include "frontend/movie/movie_frame_api.h"
#include "frontend/movie/movie_player_api.h"

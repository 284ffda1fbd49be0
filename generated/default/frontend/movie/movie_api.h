// Movie playback: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

namespace tavo::frontend::movie {

// The folder the image readers search (a string global of the movie code).
inline constexpr uint32_t kAssetFolderPath = 0x82C5EF64;

// The guest address of the asset folder string.
uint32_t GetAssetFolderPath();

// ---- The movie request block and the data-file path, as scripts reach them.
// Stores the option bytes, clears the pending byte, copies the name and looks it up.
inline constexpr vdk::guest::Entry<0x822271E0, void(uint32_t name, uint8_t a, uint8_t b)>
    kQueueMovie;
// Marks the queued request pending (the byte 0x82C60697): the movie step plays it.
inline constexpr vdk::guest::Entry<0x822272A0, void()> kStartQueuedMovie;
// Clears the pending byte and runs the movie player at once.
inline constexpr vdk::guest::Entry<0x82227330, void()> kRunMoviePlayerAtOnce;
// Forwards (32, n) to the player's option routine.
inline constexpr vdk::guest::Entry<0x822271C8, void(uint32_t option, uint8_t value)>
    kConfigureMoviePlayer;
// Copies the fixed data-root path (with its zero) into buffer; with buffer 0 returns the fixed
// path's address instead.
inline constexpr vdk::guest::Entry<0x82226A20, uint32_t(uint32_t buffer)> kCopyDataRootPath;
// The global path buffer the data path builders fill.
inline constexpr vdk::guest::Entry<0x82226B10, uint32_t()> kGetDataPathBuffer;
// Builds the data file's full path in the global path buffer.
inline constexpr vdk::guest::Entry<0x82226A78, void(uint32_t name)> kBuildDataFilePath;

// The data-path helpers: each copies the text into its own path buffer.
inline constexpr vdk::guest::Entry<0x822269E0, void(uint32_t text)> kSetDataRootName;
inline constexpr vdk::guest::Entry<0x82226C20, void(uint32_t text)> kSetDataFolderA;
inline constexpr vdk::guest::Entry<0x82226C60, void(uint32_t text)> kSetDataFolderB;
inline constexpr vdk::guest::Entry<0x82226B20, void(uint32_t text)> kSetDataFolderC;
inline constexpr vdk::guest::Entry<0x82226DA0, void(uint32_t text)> kSetDataFolderD;
inline constexpr vdk::guest::Entry<0x82226BE0, void(uint32_t text)> kSetDataFolderE;
inline constexpr vdk::guest::Entry<0x82226DE0, void(uint32_t text)> kSetDataFolderF;
inline constexpr vdk::guest::Entry<0x82226CA0, void(uint32_t text)> kSetDataFolderG;
inline constexpr vdk::guest::Entry<0x82226CE0, void(uint32_t text)> kSetDataFolderH;
// The movie player's volume, 0 to 127.
inline constexpr vdk::guest::Entry<0x822271D0, void(uint32_t volume)> kSetMovieVolume;

// Called by the game entry module's boot.
// Registers the movie module's number and runs the movie layer's start steps.
inline constexpr vdk::guest::Entry<0x82226E38, void()> kStartMovieLayer;
// Reads the movie layer's game-wide data file.
inline constexpr vdk::guest::Entry<0x8222B5C8, void()> kLoadMovieDataFile;
// Plays the named movie to its end (r4 to r7: options).
inline constexpr vdk::guest::Entry<0x82227358, void(uint32_t name, uint32_t option_a,
                                                    uint32_t option_b, uint32_t option_c,
                                                    uint32_t option_word)>
    kPlayMovieNow;
// The data prefix text (0x82C5EA50).
inline constexpr vdk::guest::Entry<0x82226C90, uint32_t()> kGetDataPrefix;
// Called by the game entry module's level load, set-up and unload.
// The movie layer's step when the level changes (engine mode 6).
inline constexpr vdk::guest::Entry<0x822272B8, void()> kMovieLevelChange;

}  // namespace tavo::frontend::movie
#include "frontend/movie/subtitle_api.h"

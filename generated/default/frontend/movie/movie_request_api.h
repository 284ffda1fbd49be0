// Movie requests and the movie table: queueing, scheduling and playing movies, the table of
// movies by key, the names by small id, and the forwarders to the player.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <vdk/guest/entry.h>

namespace tavo::frontend::movie {

// Plays one movie to its end: the named file, or with name 0 the entry the request block
// selects. stop_sounds stops every game sound first; volume -1 is the default movie volume.
inline constexpr vdk::guest::Entry<0x8222D178, void(uint32_t name, uint8_t stop_sounds,
                                                    int32_t volume, uint8_t skippable)>
    kPlayMovie;

// Registers the movie module for error reports (once), reads the movie settings and creates
// the movie shaders (entry kStartMovieLayer, also StartMovieLayer).
void InitMovieSystem();

// The movie table and the id names. Sizes that do not fit 32 bits leave the table empty.
void InitMovieTable(uint32_t capacity);
void InitMovieIdNames(uint32_t capacity);
// Adds an entry with owned copies of both texts; a full table raises the module's error 4.
void AddMovieTableEntry(uint32_t key, uint32_t file_name);
// Keeps an owned copy of the name for an id in range that has none yet.
void SetMovieIdName(uint8_t id, uint32_t name);
// The id's name, 0 when the id is out of range or has none.
uint32_t GetMovieIdName(uint8_t id);
uint32_t GetMovieIdNameCapacity();

// Stores the option bytes, clears the pending byte, keeps a copy of a name under 255
// characters and selects the last entry whose key equals the name, ignoring letter case (entry
// kQueueMovie). No match keeps the selection.
void QueueMovie(uint32_t name, uint8_t skippable, uint8_t extra_option);
// Marks the queued movie for the next level end (entry kStartQueuedMovie, also
// StartQueuedMovie, RequestMovieStop: it stops nothing).
void ScheduleQueuedMovie();
// At a level end: plays the queued movie when it is pending, then clears the pending byte
// (entry kMovieLevelChange, also MovieLevelChange).
void PlayScheduledMovie();
// Clears the pending byte and plays the queued movie at once (entry kRunMoviePlayerAtOnce, also
// RunMoviePlayerAtOnce).
void PlayQueuedMovieNow();
// Plays the named movie at once (entry kPlayMovieNow).
void PlayMovieNow(uint32_t name, uint8_t skippable, uint8_t extra_option, uint8_t stop_sounds,
                  int32_t volume);
// The file name of the selected table entry; none when the selection, the table or the text is
// not usable (then a queued movie plays nothing).
std::optional<std::string> SelectedMovieFileName();
// The guest address of that file name (the text as SelectedMovieFileName reads it); 0 when none.
uint32_t SelectedMovieFileNameAddress();

// The default movie volume, 0 to 127 (entry kSetMovieVolume for the setter).
void SetMovieVolume(uint32_t level);
uint32_t GetMovieVolume();
// Forwards both values to the player's playback option (entry kConfigureMoviePlayer, also
// ConfigureMoviePlayer).
void SetMovieOption(uint32_t first, uint8_t requested);

// The player's default volume: level x 206, read back divided by 206.
void SetDefaultMovieVolume(uint32_t level);
uint32_t GetDefaultMovieVolume();

}  // namespace tavo::frontend::movie

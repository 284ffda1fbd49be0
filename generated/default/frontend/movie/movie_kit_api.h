// The movie kit as the player, the frame buffers and the frame draw call it: one table of its
// operations, the real kit (vdkruntime/movie/movie_kit.h) unless a test installs its own. An empty
// member keeps the real kit's operation. Movies, paths and lists are guest addresses.
#pragma once

#include <cstdint>
#include <functional>

namespace tavo::frontend::movie {

struct MovieKit {
  std::function<void(uint32_t count, uint32_t tracks)> select_sound_tracks;
  std::function<uint32_t(uint32_t path, uint32_t flags)> open;
  std::function<void(uint32_t movie)> close;
  std::function<void(uint32_t movie, uint32_t pause)> pause;
  std::function<void(uint32_t movie, uint32_t on)> set_sound;
  std::function<void(uint32_t movie, uint32_t track, uint32_t volume)> set_track_volume;
  std::function<void(uint32_t movie, uint32_t buffers)> get_frame_buffers;
  std::function<uint32_t(uint32_t movie, uint32_t buffers)> register_frame_buffers;
  std::function<uint32_t(uint32_t movie, uint32_t flags)> decode;
  std::function<void(uint32_t movie)> next_frame;
  std::function<uint32_t(uint32_t movie)> frame_not_due;
  std::function<void(uint32_t engine)> use_audio_engine;
  // The background-music request of the system layer's music player service the player makes
  // around a movie (take over, give back).
  std::function<void(uint32_t message)> background_music;
};
// Installs the table (an empty table: the real kit).
void SetMovieKit(MovieKit kit);

void KitSelectSoundTracks(uint32_t count, uint32_t tracks);
// The movie handle (a vdk::movie::MovieHandle), 0 when the file cannot be opened.
uint32_t KitOpenMovie(uint32_t path, uint32_t flags);
void KitCloseMovie(uint32_t movie);
void KitPauseMovie(uint32_t movie, uint32_t pause);
void KitSetMovieSound(uint32_t movie, uint32_t on);
void KitSetTrackVolume(uint32_t movie, uint32_t track, uint32_t volume);
// buffers: a vdk::movie::MovieFrameBuffers.
void KitGetFrameBuffers(uint32_t movie, uint32_t buffers);
uint32_t KitRegisterFrameBuffers(uint32_t movie, uint32_t buffers);
uint32_t KitDecodeFrame(uint32_t movie, uint32_t flags);
void KitNextFrame(uint32_t movie);
// 1 while the current frame is not yet due, 0 once it is.
uint32_t KitFrameNotDue(uint32_t movie);
void KitUseAudioEngine(uint32_t engine);
void KitBackgroundMusic(uint32_t message);

}  // namespace tavo::frontend::movie

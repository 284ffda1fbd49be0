// The movie kit's table: each operation calls the installed member, or the real kit's.
#include <utility>

#include <vdkruntime/movie/movie_kit.h>
#include <vdkruntime/system/services.h>

#include "frontend/movie/movie_api.h"

namespace tavo::frontend::movie {

namespace {

MovieKit& InstalledKit() {
  static MovieKit kit;
  return kit;
}

vdk::GuestPtr<vdk::movie::MovieHandle> Handle(uint32_t movie) {
  return vdk::GuestPtr<vdk::movie::MovieHandle>{movie};
}

vdk::GuestPtr<vdk::movie::MovieFrameBuffers> Buffers(uint32_t buffers) {
  return vdk::GuestPtr<vdk::movie::MovieFrameBuffers>{buffers};
}

}  // namespace

void SetMovieKit(MovieKit kit) {
  InstalledKit() = std::move(kit);
}

void KitSelectSoundTracks(uint32_t count, uint32_t tracks) {
  if (const auto& call = InstalledKit().select_sound_tracks) return call(count, tracks);
  vdk::movie::SelectMovieSoundTracks(count, vdk::GuestPtr<vdk::be_u32>{tracks});
}

uint32_t KitOpenMovie(uint32_t path, uint32_t flags) {
  if (const auto& call = InstalledKit().open) return call(path, flags);
  return vdk::movie::OpenMovieAt(path, flags).address();
}

void KitCloseMovie(uint32_t movie) {
  if (const auto& call = InstalledKit().close) return call(movie);
  vdk::movie::CloseMovie(Handle(movie));
}

void KitPauseMovie(uint32_t movie, uint32_t pause) {
  if (const auto& call = InstalledKit().pause) return call(movie, pause);
  vdk::movie::PauseMovie(Handle(movie), pause);
}

void KitSetMovieSound(uint32_t movie, uint32_t on) {
  if (const auto& call = InstalledKit().set_sound) return call(movie, on);
  vdk::movie::SetMovieSound(Handle(movie), on);
}

void KitSetTrackVolume(uint32_t movie, uint32_t track, uint32_t volume) {
  if (const auto& call = InstalledKit().set_track_volume) return call(movie, track, volume);
  vdk::movie::SetMovieTrackVolume(Handle(movie), track, volume);
}

void KitGetFrameBuffers(uint32_t movie, uint32_t buffers) {
  if (const auto& call = InstalledKit().get_frame_buffers) return call(movie, buffers);
  vdk::movie::GetMovieFrameBuffers(Handle(movie), Buffers(buffers));
}

uint32_t KitRegisterFrameBuffers(uint32_t movie, uint32_t buffers) {
  if (const auto& call = InstalledKit().register_frame_buffers) return call(movie, buffers);
  return vdk::movie::RegisterMovieFrameBuffers(Handle(movie), Buffers(buffers));
}

uint32_t KitDecodeFrame(uint32_t movie, uint32_t flags) {
  if (const auto& call = InstalledKit().decode) return call(movie, flags);
  return vdk::movie::DecodeMovieFrame(Handle(movie), flags);
}

void KitNextFrame(uint32_t movie) {
  if (const auto& call = InstalledKit().next_frame) return call(movie);
  vdk::movie::NextMovieFrame(Handle(movie));
}

uint32_t KitFrameNotDue(uint32_t movie) {
  if (const auto& call = InstalledKit().frame_not_due) return call(movie);
  return vdk::movie::MovieFrameNotDue(Handle(movie));
}

void KitUseAudioEngine(uint32_t engine) {
  if (const auto& call = InstalledKit().use_audio_engine) return call(engine);
  vdk::movie::UseMovieAudioEngine(engine);
}

void KitBackgroundMusic(uint32_t message) {
  if (const auto& call = InstalledKit().background_music) return call(message);
  vdk::system::XMsgStartIORequestEx(vdk::system::kMusicPlayerService, message,
                                    vdk::GuestPtr<vdk::files::XOverlapped>{0}, 0, 0, 0);
}

}  // namespace tavo::frontend::movie

// The movie player: plays one movie file from its first frame to its end on the main thread,
// owning the screen, the movie's sound (an audio engine of its own) and the skip control while it
// runs, and keeping the platform layer alive once per frame.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/kernel/exports_config.h>
#include <vdkruntime/kernel/exports_time.h>
#include <vdkruntime/movie/movie_kit.h>

#include "engine/game/level_flow/world_sequencing_records.h"
#include "frontend/menus/menus_api.h"
#include "frontend/movie/movie_api.h"
#include "frontend/movie/movie_records.h"
#include "frontend/movie/movie_request_internal.h"
#include "frontend/services/services_api.h"
#include "render/core/device/device_records.h"
#include "script/input/controls_api.h"
#include "script/queries/queries_api.h"
#include "sound/api/play_api.h"
#include "sound/backend/audio_engine_api.h"
#include "sound/backend/audio_engine_records.h"
#include "sound/backend/voice_operations_records.h"

namespace tavo::frontend::movie {

namespace {

// Writes text with its terminator into the guest buffer of kMoviePathBytes; a text that would
// not fit is refused (logged) and leaves the buffer empty, never a cut path naming another file.
bool StorePath(char* buffer, const std::string& text) {
  if (text.size() + 1 > kMoviePathBytes) {
    VDK_LOG_WARN(MovieLog(), "movie path refused: {} characters", text.size());
    buffer[0] = 0;
    return false;
  }
  for (size_t i = 0; i < text.size(); ++i)
    buffer[i] = text[i];
  buffer[text.size()] = 0;
  return true;
}

std::string Format(const char* format, const std::string& a) {
  const int size = std::snprintf(nullptr, 0, format, a.c_str());
  std::string text(static_cast<size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, format, a.c_str());
  return text;
}

std::string Format(const char* format, const std::string& a, const std::string& b,
                   const std::string& c) {
  const int size = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str(), c.c_str());
  std::string text(static_cast<size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, format, a.c_str(), b.c_str(), c.c_str());
  return text;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

template <typename T>
uint32_t FieldAddress(T MoviePlayerState::*field) {
  return kMoviePlayerState.Field(field).address();
}

void SelectTrack(uint32_t track) {
  MoviePlayerState& state = *kMoviePlayerState;
  state.track_list = track;
  KitSelectSoundTracks(1, FieldAddress(&MoviePlayerState::track_list));
}

// After a failed open or preparation: no movie, no audio engine, the background music given back.
void AbandonMovie() {
  MoviePlayerState& state = *kMoviePlayerState;
  if (state.movie != 0) KitCloseMovie(state.movie);
  state.movie = 0;
  ReleaseMovieAudio();
  KitBackgroundMusic(kGiveBackBackgroundMusic);
}

// One pass of the frame loop; false when the loop ends.
bool PlayFrame(bool skippable) {
  MoviePlayerState& state = *kMoviePlayerState;
  if (skippable && state.skip_control != 0) {
    script::input::kPollInput(0);
    if (script::input::IsControlJustPressed(state.skip_control) == 1) {
      state.skipped = 1;
      return false;
    }
  }
  WaitForNextFrameBuffers(kMovieFrameSet);
  KitDecodeFrame(state.movie, kMovieDecodeFlags);
  DrawMovieFrame();
  const vdk::movie::MovieHandle& movie = *vdk::GuestPtr<vdk::movie::MovieHandle>{state.movie};
  // At or past the frame count: a handle whose count is 0, or whose last decoded frame went past
  // it, still ends.
  if (state.repeat == 0 && movie.last_decoded >= movie.frame_count) return false;
  KitNextFrame(state.movie);
  KitDecodeFrame(state.movie, kMovieDecodeFlags);
  FlushMovieFramePlanes(kMovieFrameSet);
  services::kPumpPlatformNotifications();
  if (services::kConsumePlatformFlag() != 0) {
    menus::kReturnToTitle();
    menus::kResetStorageState();
    return false;
  }
  return true;
}

}  // namespace

uint32_t MovieTrackForLanguage(uint32_t language) {
  switch (language) {
    case vdk::kernel::kLanguageGerman:
      return 5;
    case vdk::kernel::kLanguageFrench:
      return 2;
    case vdk::kernel::kLanguageSpanish:
      return 3;
    case vdk::kernel::kLanguageItalian:
      return 4;
    default:
      return kDefaultMovieTrack;
  }
}

void CreateMovieAudio() {
  vdk::guest::Enter<"CreateMovieAudio">();
  MoviePlayerState& state = *kMoviePlayerState;
  if (sound::backend::kXAudio2Create(FieldAddress(&MoviePlayerState::audio_engine), 0,
                                     kMovieAudioProcessor) < 0 ||
      state.audio_engine == 0) {
    ReleaseMovieAudio();
    return;
  }
  if (sound::backend::kEngineCreateMasteringVoice(state.audio_engine,
                                                  FieldAddress(&MoviePlayerState::mastering_voice),
                                                  0, 0, 0, 0, 0) < 0 ||
      state.mastering_voice == 0) {
    ReleaseMovieAudio();
    return;
  }
  KitUseAudioEngine(state.audio_engine);
  state.audio_ready = 1;
}

void ReleaseMovieAudio() {
  vdk::guest::Enter<"ReleaseMovieAudio">();
  MoviePlayerState& state = *kMoviePlayerState;
  if (state.mastering_voice != 0) {
    sound::backend::kVoiceDestroyVoice(state.mastering_voice);
    state.mastering_voice = 0;
  }
  if (state.audio_engine != 0) {
    // The kit plays through no engine once this one is gone.
    if (state.audio_ready != 0) KitUseAudioEngine(0);
    sound::backend::kEngineRelease(state.audio_engine);
    state.audio_engine = 0;
  }
  state.audio_ready = 0;
}

void PlayMovie(uint32_t name, uint8_t stop_sounds, int32_t volume, uint8_t skippable) {
  vdk::guest::Enter(kPlayMovie);
  MoviePlayerState& state = *kMoviePlayerState;
  // One movie at a time: a call while one plays (from a routine the frame loop runs) is refused.
  if (state.movie != 0) {
    VDK_LOG_WARN(MovieLog(), "PlayMovie while a movie plays: refused");
    return;
  }
  KitBackgroundMusic(kTakeOverBackgroundMusic);
  static_assert(sizeof(kSkipMovieControlName) <= kMoviePlayerTextBytes);
  std::copy_n(kSkipMovieControlName, sizeof(kSkipMovieControlName), state.skip_control_name);
  state.skip_control =
      script::input::FindControlByName(FieldAddress(&MoviePlayerState::skip_control_name));
  CreateMovieAudio();
  if (stop_sounds != 0) sound::api::kStopAllSoundsAndFlush();
  SelectTrack(kDefaultMovieTrack);
  const MovieSettings& settings = *kMovieSettings;
  SetMoviePlaybackOption(settings.first_setting, settings.level);

  const std::optional<std::string> selected = SelectedMovieFileName();
  if (selected && EqualsIgnoringCase(*selected, kDesignatedMovieName)) {
    // The front end's flow state (FrontEndFlowState) is the exit-adjust word.
    *engine::game::kExitAdjustWord = kDesignatedMovieFlowState;
  }
  std::optional<std::string> file_name;
  if (name != 0) {
    file_name = ReadHeldText(name, kMoviePathBytes);
    state.movie_name = name;
  } else {
    file_name = selected;
    state.movie_name = SelectedMovieFileNameAddress();
  }
  const bool have_path = file_name && StorePath(state.path, Format(kMoviePathFormat, *file_name));
  state.movie =
      have_path ? KitOpenMovie(FieldAddress(&MoviePlayerState::path), vdk::movie::kMovieOpenFlags)
                : 0;
  if (state.movie == 0) return AbandonMovie();

  state.language_track = MovieTrackForLanguage(vdk::kernel::XGetLanguage());
  const auto handle = [&] { return vdk::GuestPtr<vdk::movie::MovieHandle>{state.movie}; };
  if (handle()->sound_track_count > 1) {
    SelectTrack(state.language_track);
    KitCloseMovie(state.movie);
    state.movie = KitOpenMovie(FieldAddress(&MoviePlayerState::path), vdk::movie::kMovieOpenFlags);
    if (state.movie == 0) return AbandonMovie();
  }
  KitPauseMovie(state.movie, 1);
  state.skipped = 0;
  KitSetMovieSound(state.movie, 1);
  const uint32_t track_volume =
      volume == kUseDefaultVolume ? *kDefaultMovieVolume : static_cast<uint32_t>(volume);
  // Bounded by the kit's own limit of tracks, whatever the handle says.
  const uint32_t tracks = std::min<uint32_t>(handle()->sound_track_count, kMaxMovieTracks);
  for (uint32_t t = 0; t < tracks; ++t)
    KitSetTrackVolume(state.movie, t, track_volume);
  if (PrepareMovieFrameBuffers() == 0) return AbandonMovie();
  KitPauseMovie(state.movie, 0);
  state.start_tick = vdk::kernel::GetTickCount();

  while (PlayFrame(skippable != 0)) {
  }

  const uint32_t root = kCopyDataRootPath(0);
  const std::string root_text = ReadHeldText(root, kMoviePathBytes).value_or("");
  const bool compared =
      StorePath(state.compared_path,
                Format(kDesignatedPathFormat, root_text, kMovieFolderText, kDesignatedMovieName));
  if (compared &&
      vdk::crt::Strcmp(FieldAddress(&MoviePlayerState::compared_path),
                       FieldAddress(&MoviePlayerState::path)) == 0 &&
      state.skipped == 0) {
    script::queries::kAwardAchievementById(kDesignatedMovieAchievement);
  }
  KitSetMovieSound(state.movie, 0);
  KitCloseMovie(state.movie);
  state.movie = 0;
  ReleaseMovieFrameBuffers();
  ReleaseMovieAudio();
  vdk::graphics::SetRenderState(*render::core::kRenderDevice, vdk::graphics::rs::kViewportEnable,
                                1);
  KitBackgroundMusic(kGiveBackBackgroundMusic);
}
VDK_GUEST_FUNCTION(kPlayMovie, PlayMovie);

}  // namespace tavo::frontend::movie

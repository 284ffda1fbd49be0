// The five volume setters of the audio settings block, the reset to the default volumes and the
// re-application of the stored volumes at each level start.
//
// The reset runs during module initialisation, before the game's sound set-up creates the sound
// parameters: the values are stored in the block either way, and the sends are passed to the
// sound engine unchanged, which ignores a parameter it has not created yet. The first level start
// sends the stored values again.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/settings/volume_settings_records.h"
#include "engine/objects/objects_sound_records.h"
#include "frontend/movie/movie_api.h"
#include "sound/api/sound_api.h"

namespace tavo::engine::game {
namespace {

// Default volumes of the reset.
inline constexpr int32_t kDefaultVolume = 90;
inline constexpr int32_t kDefaultVolumeA = kMaxVolume;

int32_t ClampVolume(int32_t v) {
  if (v > kMaxVolume) return kMaxVolume;
  if (v < 0) return 0;
  return v;
}

// Clamps, stores into the field, and sends the stored value to the set's sound parameter.
int32_t StoreAndSend(vdk::be_s32& field, uint32_t set, int32_t volume) {
  const int32_t v = ClampVolume(volume);
  field = v;
  const uint32_t parameter = vdk::guest::At<vdk::be_u32>(objects::kSoundSetInstanceWords[set]);
  sound::api::kSetSoundParameterByName(parameter, static_cast<uint32_t>(v));
  return v;
}

}  // namespace

void SetMovieAndSoundVolume(int32_t volume) {
  vdk::guest::Enter(kSetMovieAndSoundVolume);
  StoreAndSend(kAudioSettings->sound_and_movie_volume, kSoundAndMovieVolumeSet, volume);
  frontend::movie::kSetMovieVolume(
      static_cast<uint32_t>(int32_t{kAudioSettings->sound_and_movie_volume}));
}
VDK_GUEST_FUNCTION(kSetMovieAndSoundVolume, SetMovieAndSoundVolume);

void SetVolumeSettingA(int32_t volume) {
  vdk::guest::Enter(kSetVolumeSettingA);
  StoreAndSend(kAudioSettings->volume_a, kVolumeASet, volume);
}
VDK_GUEST_FUNCTION(kSetVolumeSettingA, SetVolumeSettingA);

void SetVolumeSettingB(int32_t volume) {
  vdk::guest::Enter(kSetVolumeSettingB);
  StoreAndSend(kAudioSettings->volume_b, kVolumeBSet, volume);
}
VDK_GUEST_FUNCTION(kSetVolumeSettingB, SetVolumeSettingB);

void SetVolumeSettingC(int32_t volume) {
  vdk::guest::Enter(kSetVolumeSettingC);
  StoreAndSend(kAudioSettings->volume_c, kVolumeCSet, volume);
}
VDK_GUEST_FUNCTION(kSetVolumeSettingC, SetVolumeSettingC);

void SetVolumeSettingD(int32_t volume) {
  vdk::guest::Enter(kSetVolumeSettingD);
  StoreAndSend(kAudioSettings->volume_d, kVolumeDSet, volume);
}
VDK_GUEST_FUNCTION(kSetVolumeSettingD, SetVolumeSettingD);

void ResetVolumeSettings() {
  vdk::guest::Enter(kResetVolumeSettings);
  kSetVolumeSettingB(kDefaultVolume);
  kSetMovieAndSoundVolume(kDefaultVolume);
  kSetVolumeSettingA(kDefaultVolumeA);
  kSetVolumeSettingC(kDefaultVolume);
  kSetVolumeSettingD(kDefaultVolume);
}
VDK_GUEST_FUNCTION(kResetVolumeSettings, ResetVolumeSettings);

// Volume A is not sent again: its parameter keeps the value last set.
void ReapplyVolumeSettings() {
  vdk::guest::Enter(kReapplyVolumeSettings);
  kSetAudioSettingsWord0(kAudioSettings->word0);
  kSetMovieAndSoundVolume(kAudioSettings->sound_and_movie_volume);
  kSetVolumeSettingB(kAudioSettings->volume_b);
  kSetVolumeSettingC(kAudioSettings->volume_c);
  kSetVolumeSettingD(kAudioSettings->volume_d);
}
VDK_GUEST_FUNCTION(kReapplyVolumeSettings, ReapplyVolumeSettings);

}  // namespace tavo::engine::game

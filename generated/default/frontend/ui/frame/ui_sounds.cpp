// The UI sounds: the table bound from the image's sound ids, plays in their categories, the
// front end's entry and exit sounds with the sound pause, and the volume rows' parameters.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "frontend/ui/frame/ui_frame_records.h"
#include "frontend/ui/frame/ui_sounds_api.h"
#include "sound/api/parameters_api.h"
#include "sound/api/play_api.h"
#include "sound/api/sound_api.h"
#include "sound/api/voice_api.h"

namespace tavo::frontend::ui {
namespace {

// The categories' order in the table of category words: sounds 5, 6 and 7, then all others.
uint32_t CategoryIndex(uint32_t sound) {
  if (sound == 5) return 0;
  if (sound == 6) return 1;
  if (sound == 7) return 2;
  return 3;
}

// The volume rows' parameter names (indices into the name table) and sounds.
constexpr uint32_t kRowZeroName = 0;
constexpr uint32_t kRowTwoName = 1;
constexpr uint32_t kRowOneNames = 2;  // three names from here
constexpr uint32_t kRowZeroSound = 6;
constexpr uint32_t kRowTwoSound = 5;
constexpr uint32_t kRowOneSound = 7;
constexpr uint32_t kFullVolume = 127;

}  // namespace

void PlayUiSound(uint32_t sound) {
  vdk::guest::Enter<"PlayUiSound">();
  if (sound >= kUiSoundCount) return;
  const uint32_t object = kUiSounds->table[sound];
  if (object == 0) return;
  const int32_t category = static_cast<int32_t>(kUiSounds->categories[CategoryIndex(sound)]);
  sound::api::kPlaySoundEvent(0xFFFFFFFFu, -1, category, object, 0, 0);
}

void BindUiSounds(uint32_t pause) {
  vdk::guest::Enter<"BindUiSounds">();
  if (kUiSounds->bound != 1) {
    for (uint32_t i = 0; i < kUiSoundCount; ++i) {
      kUiSounds->table[i] = sound::api::LookupSoundObjectById(kUiFrameConstants->sound_ids[i]);
    }
    kUiSounds->bound = 1;
  }
  if (pause == 1) sound::api::kPushSoundPause();
  PlayUiSound(3);
  PlayUiSound(8);
}

void LeaveFrontEndSounds(uint32_t resume) {
  vdk::guest::Enter<"LeaveFrontEndSounds">();
  PlayUiSound(1);
  PlayUiSound(9);
  if (resume == 1) sound::api::kPopSoundPause();
}

void ApplyVolumeRowLevel(int32_t row, uint32_t level, uint32_t maximum) {
  vdk::guest::Enter<"ApplyVolumeRowLevel">();
  const vdk::GuestPtr<UiFrameConstants> c = kUiFrameConstants;
  uint32_t name = c->volume_parameter_names[kRowOneNames];
  uint32_t sound = kRowOneSound;
  if (row == 0) {
    name = c->volume_parameter_names[kRowZeroName];
    sound = kRowZeroSound;
  } else if (row == 2) {
    name = c->volume_parameter_names[kRowTwoName];
    sound = kRowTwoSound;
  }
  uint32_t value = kFullVolume;
  if (level != maximum) value = maximum == 0 ? 0 : level * kFullVolume / maximum;
  sound::api::kSetSoundParameterByName(name, value);
  if (row == 1) {
    sound::api::kSetSoundParameterByName(c->volume_parameter_names[kRowOneNames + 1], value);
    sound::api::kSetSoundParameterByName(c->volume_parameter_names[kRowOneNames + 2], value);
  }
  PlayUiSound(sound);
}

uint32_t GetUiSoundIds() {
  vdk::guest::Enter<"GetUiSoundIds">();
  return kUiFrameConstants.address() + offsetof(UiFrameConstants, sound_ids);
}

uint32_t GetUiSoundCount() {
  vdk::guest::Enter<"GetUiSoundCount">();
  return kUiSoundCount;
}

void UiSoundFlagNoOp(uint32_t value) {
  vdk::guest::Enter<"UiSoundFlagNoOp">();
  sound::api::kSoundEngineNoOpB(value == 1 ? 1 : 0);
}

}  // namespace tavo::frontend::ui

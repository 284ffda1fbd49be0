// The volume and controller options: the volume page's three levels (0..10) over the engine's
// stored volumes (0..127), the controller option words with their backups, and the pad device
// handed to the pad input when controller word 0 changes.
#include <algorithm>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/settings/volume_settings_records.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "script/input/controls_api.h"

namespace tavo::frontend::menus {
namespace {

constexpr uint8_t kDefaultVolumeLevel = 5;
constexpr int32_t kMaxVolume = 127;
// Marks kPendingPadDevice as holding nothing to hand over.
constexpr int32_t kNoPadDevice = -1;
// The controller-options page shows word 2, 1, 0, 3 in rows 0..3.
constexpr uint32_t kControllerRowWords[kControllerOptionCount] = {2, 1, 0, 3};
constexpr uint32_t kPadOptionWord = 0;
constexpr uint32_t kVolumePageRow3 = 3;

// Integer division drops the fraction: level 1 gives 12, level 5 gives 63 and level 10 gives 127.
int32_t VolumeOf(uint32_t level) {
  return static_cast<int32_t>(level * static_cast<uint32_t>(kMaxVolume) / kMaxVolumeLevel);
}

// A stored volume as a level; a volume outside 0..127 (the setters clamp, the save may not) is
// taken at the nearest end.
uint8_t LevelOf(int32_t volume) {
  const int32_t u = std::clamp(volume, 0, kMaxVolume);
  // Adding 6 makes up for the fraction VolumeOf drops, so a level survives the round trip: level 1
  // is stored as 12, and (12 + 6) * 10 / 127 is 1, where 12 * 10 / 127 would be 0. The top end
  // stays in range: 133 * 10 / 127 is 10.
  return static_cast<uint8_t>((u + 6) * kMaxVolumeLevel / kMaxVolume);
}

uint32_t FrameCount() {
  return engine::game::kEngineStateBlock->frame_counter;
}

void ShowOptionWord3OnVolumePage() {
  PageAt(*kVolumeSlot)->optionBytes[kVolumePageRow3] =
      static_cast<uint8_t>(kControllerOptionWords[3]);
}

}  // namespace

// Three levels feed five engine settings: level 0 drives B, level 1 drives the movie and sound
// volume, D and C together, and level 2 drives A. BeginVolumeEdit reads the levels back in the
// same order.
void ApplyVolumeLevels() {
  const int32_t v0 = VolumeOf(kVolumeLevels[0]);
  const int32_t v1 = VolumeOf(kVolumeLevels[1]);
  const int32_t v2 = VolumeOf(kVolumeLevels[2]);
  engine::game::kSetVolumeSettingB(v0);
  engine::game::kSetMovieAndSoundVolume(v1);
  engine::game::kSetVolumeSettingD(v1);
  engine::game::kSetVolumeSettingC(v1);
  engine::game::kSetVolumeSettingA(v2);
}

// The volumes reach the engine at once (level 5 is 63), but the controller words are only stored;
// the pad input follows word 0 at the next SetPadInputFromOption.
void ResetOptionDefaults() {
  kControllerOptionWords[0] = 1;
  for (uint32_t i = 1; i < kControllerOptionCount; ++i)
    kControllerOptionWords[i] = 0;
  for (uint32_t k = 0; k < kVolumeLevelCount; ++k)
    kVolumeLevels[k] = kDefaultVolumeLevel;
  ApplyVolumeLevels();
}

// Takes the levels from the engine's stored volumes, not from the last edit. The backup holds
// levels, which RevertVolumeEdit turns into volumes again.
void BeginVolumeEdit() {
  vdk::guest::Enter(kBeginVolumeEdit);
  const engine::game::AudioSettingsBlock& audio = *engine::game::kAudioSettings;
  const uint8_t levels[kVolumeLevelCount] = {
      LevelOf(audio.volume_b), LevelOf(audio.sound_and_movie_volume), LevelOf(audio.volume_a)};
  for (uint32_t k = 0; k < kVolumeLevelCount; ++k) {
    kVolumeLevels[k] = levels[k];
    kVolumeBackup[k] = levels[k];
  }
  ShowOptionWord3OnVolumePage();
}
VDK_GUEST_FUNCTION(kBeginVolumeEdit, BeginVolumeEdit);

void RevertVolumeEdit() {
  for (uint32_t k = 0; k < kVolumeLevelCount; ++k)
    kVolumeLevels[k] = uint8_t{kVolumeBackup[k]};
  ShowOptionWord3OnVolumePage();
  ApplyVolumeLevels();
}

void BeginControllerOptionsEdit() {
  for (uint32_t i = 0; i < kControllerOptionCount; ++i)
    kControllerBackup[i] = uint32_t{kControllerOptionWords[i]};
  *kPendingOptionWord3 = uint32_t{kControllerOptionWords[3]};
  const auto page = PageAt(*kControllerOptionsSlot);
  // Rows are not in word order: with the default words 1, 0, 0, 0 the row bytes are 0, 0, 1, 0,
  // since row 2 shows word 0.
  for (uint32_t row = 0; row < kControllerOptionCount; ++row)
    page->optionBytes[row] = static_cast<uint8_t>(kControllerOptionWords[kControllerRowWords[row]]);
}

void RevertControllerOptions() {
  for (uint32_t i = 0; i < kControllerOptionCount; ++i)
    kControllerOptionWords[i] = uint32_t{kControllerBackup[i]};
  // Runs after the words are restored, because it picks the pad input from word 0.
  ApplyPadOption();
}

// The pending value is only compared with -1; the call itself gets the current frame count.
// Resetting the marker makes a repeated call do nothing until SetPadOptionWord sets it again.
void HandOverPendingPadDevice() {
  if (*kPendingPadDevice == kNoPadDevice) return;
  script::input::kProcessPadControlB(FrameCount(), 0, 0);
  *kPendingPadDevice = kNoPadDevice;
}

void SetPadInputFromOption() {
  if (kControllerOptionWords[kPadOptionWord] != 0) {
    script::input::kSetInputFlagFromGlobal();
  } else {
    script::input::kSetInputFlag();
  }
}

void ApplyPadOption() {
  HandOverPendingPadDevice();
  SetPadInputFromOption();
}

// Run at the end of a load and by the engine's level set-up.
void ApplyControllerOption() {
  vdk::guest::Enter(kApplyControllerOption);
  // Unlike ApplyPadOption, this leaves a pending pad device pending.
  SetPadInputFromOption();
}
VDK_GUEST_FUNCTION(kApplyControllerOption, ApplyControllerOption);

void SetPadOptionWord(uint8_t value) {
  // An unchanged value returns here, so the pad control calls are not repeated.
  if (kControllerOptionWords[kPadOptionWord] == value) return;
  kControllerOptionWords[kPadOptionWord] = value;
  if (value != 0) {
    // An earlier pending device is handed over before the new one is recorded, as the marker has
    // room for one. With a value of 0 the marker is not touched, and the handover waits for a
    // later call such as closing the front end.
    ApplyPadOption();
    const uint32_t word = FrameCount();
    script::input::kProcessPadControlA(word, 0, 0, 0, 0, 0, 0, 0);
    *kPendingPadDevice = static_cast<int32_t>(word);
  } else {
    script::input::kSetInputFlag();
  }
}

}  // namespace tavo::frontend::menus

// One-line accessors of the engine state block and the game module's small globals: the current
// level name and entry word, the player view count and columns, the loading-screen and level-transition flags,
// the audio settings' word 0 and the letterbox floor; the view cycle's object; whether the memory
// phase is 0.
#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/level_flow/level_names_records.h"
#include "engine/game/settings/volume_settings_records.h"

namespace tavo::engine::game {

uint32_t IsMemoryPhase0() {
  vdk::guest::Enter(kIsMemoryPhase0);
  return *kCurrentMemoryPhase == 0u ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsMemoryPhase0, IsMemoryPhase0);

uint32_t GetCurrentLevelName() {
  vdk::guest::Enter(kGetCurrentLevelName);
  return kCurrentLevelName;
}
VDK_GUEST_FUNCTION(kGetCurrentLevelName, GetCurrentLevelName);

int32_t GetCurrentEntryNumber() {
  vdk::guest::Enter(kGetCurrentEntryNumber);
  return static_cast<int32_t>(uint32_t{*kEntryWord});
}
VDK_GUEST_FUNCTION(kGetCurrentEntryNumber, GetCurrentEntryNumber);

uint8_t GetPlayerViewCount() {
  vdk::guest::Enter(kGetPlayerViewCount);
  return *kPlayerViewCount;
}
VDK_GUEST_FUNCTION(kGetPlayerViewCount, GetPlayerViewCount);

uint8_t GetViewColumns() {
  vdk::guest::Enter(kGetViewColumns);
  return *kViewColumns;
}
VDK_GUEST_FUNCTION(kGetViewColumns, GetViewColumns);

void EndLoadingScreen() {
  vdk::guest::Enter(kEndLoadingScreen);
  *kLoadingScreenFlag = 0;
}
VDK_GUEST_FUNCTION(kEndLoadingScreen, EndLoadingScreen);

uint8_t IsLoadingScreenActive() {
  vdk::guest::Enter(kIsLoadingScreenActive);
  return *kLoadingScreenFlag;
}
VDK_GUEST_FUNCTION(kIsLoadingScreenActive, IsLoadingScreenActive);

uint8_t IsLevelTransitionActive() {
  vdk::guest::Enter(kIsLevelTransitionActive);
  return *kLevelTransitionFlag;
}
VDK_GUEST_FUNCTION(kIsLevelTransitionActive, IsLevelTransitionActive);

uint32_t SetAudioSettingsWord0(uint32_t value) {
  vdk::guest::Enter(kSetAudioSettingsWord0);
  *kAudioSettingsWord0 = value;
  return value;
}
VDK_GUEST_FUNCTION(kSetAudioSettingsWord0, SetAudioSettingsWord0);

// Levels 1 to 100 only (one unsigned compare of level - 1).
void SetLetterboxFloor(uint32_t level) {
  vdk::guest::Enter(kSetLetterboxFloor);
  if (level - 1 < 100) *kLetterboxFloor = static_cast<int32_t>(level);
}
VDK_GUEST_FUNCTION(kSetLetterboxFloor, SetLetterboxFloor);

// The object a running view cycle shows (the engine state block's focus word) replaces the word;
// without a view cycle the word is left.
void GetViewCycleObject(uint32_t word) {
  vdk::guest::Enter(kGetViewCycleObject);
  if (*kViewCycleCounter != 0) vdk::guest::At<vdk::be_u32>(word) = *kFocusRecord;
}
VDK_GUEST_FUNCTION(kGetViewCycleObject, GetViewCycleObject);

}  // namespace tavo::engine::game

// Opening the front end (on the platform's pause request or for a script, on the page each entry
// names), closing it again and handing over to the game by starting a level; the return to the
// title and the new game.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/pause/pause_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "frontend/services/signin_api.h"
#include "frontend/ui/ui_api.h"
#include "frontend/ui/frame/ui_frame_records.h"
#include "frontend/ui/pages/ui_pages_records.h"
#include "render/core/core_api.h"
#include "script/input/controls_api.h"

namespace tavo::frontend::menus {
namespace {

constexpr uint32_t kAllSaveErrors = 0xFFFFFFFF;
// The name-entry keyboard a script opens: 10 columns by 5 rows, a seven-character name, the
// selection on column 6 of row 4.
constexpr int32_t kScriptKeyColumns = 10;
constexpr int32_t kScriptKeyRows = 5;
constexpr uint8_t kScriptNameCapacity = 7;
constexpr int32_t kScriptKeyColumn = 6;
constexpr int32_t kScriptKeyRow = 4;

engine::game::EngineStateBlock& Engine() {
  return *engine::game::kEngineStateBlock;
}

// PromptSlot(1) is left out on purpose of the loop: OpenFrontEndOnUnlockables and
// LeaveFrontEndState write kPromptSlot1 themselves.
void SetPromptSlots2To5(uint32_t value) {
  for (uint32_t n = 2; n <= 5; ++n)
    *PromptSlot(n) = value;
}

void ClearRevisitWords() {
  *kRevisitActive = 0;
  *kRevisitScore = 0;
  *kRevisitScoreSaved = 0;
}

}  // namespace

// Shared by the entry points below. It resets the mode, stack depth and selected row, so an entry
// that wants another row has to set it after this call.
void OpenFrontEnd() {
  vdk::guest::Enter<"OpenFrontEnd">();
  PageAt(*kTopMenuSlot)->rowDisabled[2] = 0;
  // The flag keeps pause and resume paired: opening again while the front end is already up does
  // not pause a second time, so the single kResumeGameClock in CloseFrontEnd is enough.
  if (*kClockPausedByFrontEnd == 0) {
    kPauseGameClock();
    *kClockPausedByFrontEnd = 1;
  }
  // The counter moves before each of the two polls, so they run under different frame numbers:
  // from 100, the polls get 101 and 102.
  Engine().frame_counter = Engine().frame_counter + 1;
  *kUiEnabled = 1;
  *kMenuMode = kMenuSlideIn;
  *kPageStackDepth = -1;
  script::input::kPollInput(Engine().frame_counter);
  Engine().frame_counter = Engine().frame_counter + 1;
  script::input::kPollInput(Engine().frame_counter);
  *kSelectedItem = 0;
}

// Reads kFrontEndMode and kCurrentPageSlot to decide what to release, so it has to run while both
// still describe the session being closed.
void LeaveFrontEndState() {
  vdk::guest::Enter<"LeaveFrontEndState">();
  *kSelectedItem = 0;
  *kWorldConfirmKind = 0;
  *kPromptSlot1 = 0;
  const bool name_entry = *kFrontEndMode == kOpenedOnNameEntry;
  ui::LeaveFrontEndSounds(name_entry ? 0 : 1);
  if (name_entry) render::core::kReleaseAuxiliaryTextures();
  // Closing straight from the volume page still sends the levels shown there to the engine.
  if (*kCurrentPageSlot == *kVolumeSlot) ApplyVolumeLevels();
  ui::ReleaseSaveThumbnails();
  ui::kSaveThumbnails->busy = 0;
  ui::kSaveThumbnails->transition = 0;
  ui::kSaveThumbnails->ready = 0;
  HandOverPendingPadDevice();
}

void CloseFrontEnd() {
  vdk::guest::Enter<"CloseFrontEnd">();
  *kNoticeLineShown = 0;
  LeaveFrontEndState();
  // A clock the front end did not pause is left as it is.
  if (*kClockPausedByFrontEnd != 0) {
    kResumeGameClock();
    *kClockPausedByFrontEnd = 0;
  }
  *kUiEnabled = 0;
  // Comes after LeaveFrontEndState, which hands over a pending pad device first; ApplyPadOption
  // keeps the same order.
  SetPadInputFromOption();
}

void StartLevelFromFrontEnd(uint32_t level_name) {
  vdk::guest::Enter<"StartLevelFromFrontEnd">();
  // Closing comes first, so the clock pause is undone and the UI frame is off before the next
  // level is requested.
  CloseFrontEnd();
  engine::game::kGoToNextLevel(level_name, 0);
}

// Without a first level to start, the progress is kept.
void StartNewGame() {
  vdk::guest::Enter<"StartNewGame">();
  // Tested before anything is cleared, so an early return leaves the revisit words, the progress
  // and the front end untouched.
  if (*kFirstLevelName == 0) return;
  ClearRevisitWords();
  ResetProgress();
  *kUnlockedRingPages = 1;
  StartLevelFromFrontEnd(*kFirstLevelName);
}

// Saves when the game is in a listed level, forgets the progress and starts the title level.
void ReturnToTitle() {
  vdk::guest::Enter(kReturnToTitle);
  ClearRevisitWords();
  // The save has to come before ResetProgress, or the stored game would hold the cleared progress.
  // The revisit words are already 0 at this point.
  if (IsLevelInList(kProgressLevelName) != 0) kSaveGameToStorage(kCurrentSaveName, 0);
  ResetProgress();
  for (uint32_t i = 0; i < kProgressFlagWordCount; ++i)
    kProgressFlagWords[i] = 0;
  *kUnlockedRingPages = 1;
  StartLevelFromFrontEnd(*kTitleLevelName);
  AcknowledgeSaveErrors(kAllSaveErrors);
  // The game's own pause is separate from the clock pause that CloseFrontEnd undoes, so it is
  // checked and lifted here.
  if (engine::game::kIsGamePaused() != 0) engine::game::kResumeGame();
}
VDK_GUEST_FUNCTION(kReturnToTitle, ReturnToTitle);

// The pause menu, on the platform layer's request: only for a signed-in user.
void OpenPauseMenuFromPlatform() {
  vdk::guest::Enter(kOpenPauseMenuFromPlatform);
  // The defaults and the active user are set before the sign-in test, so they change even when no
  // menu opens.
  ResetOptionDefaults();
  services::SetActiveUser(kStorageState->profile_user);
  if (!services::IsActiveUserSignedIn()) return;
  // Has to follow ResetOptionDefaults, which sets word 2 to 0 and would wipe the profile's value.
  kControllerOptionWords[2] = ReadProfileFlag();
  SetPromptSlots2To5(1);
  *kNameEntrySaved = 0;
  *kCurrentPageSlot = *kPauseMenuSlot;
  BindActiveUser();
  OpenFrontEnd();
  ui::BindUiSounds(1);
  *kFrontEndMode = kOpenedOnPauseMenu;
  *ui::kSlideTargetX = float{*kMenuSlideTargetX};
  kStartStorageDeviceSelection(1);
  // Row 1 is chosen after OpenFrontEnd, which puts the selection back to row 0. Without any save
  // content row 0 stays selected.
  if (CountSaveContents() != 0) *kSelectedItem = 1;
}
VDK_GUEST_FUNCTION(kOpenPauseMenuFromPlatform, OpenPauseMenuFromPlatform);

// Turns on the notice line, which CloseFrontEnd turns off again. The page slot is set after
// OpenFrontEnd, which does not choose a page itself.
void OpenFrontEndMenu() {
  vdk::guest::Enter(kOpenFrontEndMenu);
  *kNoticeLineShown = 1;
  SetPromptSlots2To5(0);
  *kFrontEndMode = kOpenedOnTopMenu;
  OpenFrontEnd();
  *kCurrentPageSlot = *kTopMenuSlot;
  ResetPageRows(*kTopMenuSlot);
  ui::BindUiSounds(1);
  *ui::kSlideX = float{*kMenuPageOriginX};
}
VDK_GUEST_FUNCTION(kOpenFrontEndMenu, OpenFrontEndMenu);

// Slide position and slide target are both 0, so the page has no distance left to slide. The name
// cursor starts at 0, unlike the name-entry page, where it follows the prepared name.
void OpenFrontEndOnCodeLine() {
  vdk::guest::Enter<"OpenFrontEndOnCodeLine">();
  SetPromptSlots2To5(1);
  OpenFrontEnd();
  ui::BindUiSounds(0);
  *kCurrentPageSlot = *kCodeLineSlot;
  *kFrontEndMode = kOpenedOnCodeLine;
  *ui::kNameCursor = 0;
  *ui::kSlideTargetX = 0.0f;
  *ui::kSlideX = 0.0f;
}

// The mode set here is what LeaveFrontEndState later tests to release the auxiliary textures and
// to pass 0 to LeaveFrontEndSounds.
void OpenFrontEndOnNameEntry() {
  vdk::guest::Enter(kOpenFrontEndOnNameEntry);
  SetPromptSlots2To5(1);
  OpenFrontEnd();
  ui::BindUiSounds(0);
  *kCurrentPageSlot = *kNameEntryScriptSlot;
  *kFrontEndMode = kOpenedOnNameEntry;
  *ui::kSlideTargetX = 0.0f;
  *ui::kSlideX = 0.0f;
  *ui::kKeyColumns = kScriptKeyColumns;
  *ui::kKeyRows = kScriptKeyRows;
  *ui::kNameCapacity = kScriptNameCapacity;
  *ui::kKeyColumn = kScriptKeyColumn;
  *ui::kKeyRow = kScriptKeyRow;
  // The buffer is cleared before PrepareSaveName fills it from the current save name, and the
  // cursor is measured last because it depends on the result: a four-character name puts it at 4.
  ClearNameBuffer();
  PrepareSaveName(kCurrentSaveName, ui::kNameBuffer);
  // The cursor stands after the name the buffer now holds.
  *ui::kNameCursor = static_cast<int32_t>(
      vdk::guest::ReadString(ui::kNameBuffer, ui::kNameBufferBytes - 1).size());
}
VDK_GUEST_FUNCTION(kOpenFrontEndOnNameEntry, OpenFrontEndOnNameEntry);

// An argument of 0 sets prompt slot 1 to 1 and any other value sets it to 0; LeaveFrontEndState
// puts the slot back to 0 on closing.
void OpenFrontEndOnUnlockables(uint32_t argument) {
  vdk::guest::Enter(kOpenFrontEndOnUnlockables);
  SetPromptSlots2To5(0);
  OpenFrontEnd();
  ui::BindUiSounds(1);
  *kCurrentPageSlot = *kUnlockablesMenuSlot;
  *kFrontEndMode = kOpenedOnUnlockables;
  *kNameEntrySaved = 0;
  *ui::kSlideTargetX = float{*kMenuSlideTargetX};
  *kCurrentWorld = -1;
  *kUnlockedRingPages = 1;
  *kUnlockablesArgument = argument;
  *kPromptSlot1 = argument == 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kOpenFrontEndOnUnlockables, OpenFrontEndOnUnlockables);

}  // namespace tavo::frontend::menus

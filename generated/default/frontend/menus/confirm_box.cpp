// The two-choice confirm box of the menus: cancel, toggle, and the yes-action of each page.
#include <vdk/guest/guest.h>
#include <vdkruntime/system/loader.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/game/level_flow/level_names_records.h"
#include "frontend/menus/menu_navigation_api.h"
#include "frontend/menus/menu_navigation_internal.h"
#include "frontend/menus/menus_api.h"
#include "frontend/movie/movie_api.h"
#include "frontend/services/save_content_api.h"
#include "frontend/ui/ui_api.h"

namespace tavo::frontend::menus {

using navigation::ControlJustPressed;
using navigation::PassDeviceCheck;
using vdk::GuestPtr;

namespace {

void Sound(uint32_t number) { ui::PlayUiSound(number); }

// Yes on a world page: end the running revisit, or start (or restart) the world's revisit.
void ConfirmWorld() {
  if (*kWorldConfirmKind == 1) {
    *kRevisitActive = 0;
    // The commit runs with the active flag already cleared but before the score words are zeroed;
    // moving it below those stores would make it run on cleared scores.
    kCommitRevisitScores();
    *kLastWorld = *kRevisitSavedWorld;
    *kRevisitScore = 0;
    *kRevisitScoreSaved = 0;
    *kRevisitWorld = 0;
    *kWorldStartScore = 0;
    StartLevelFromFrontEnd(kRevisitReturnLevel);
    return;
  }
  const uint32_t slot = *kCurrentPageSlot;
  // The slot indexes kWorldLevelNames below, so an out-of-range page stops here before any revisit
  // state changes.
  if (slot >= kWorldLevelCount) return;
  kRestoreRevisitScores();
  // The return level and world are recorded only when no revisit is running. Starting world 3
  // during a revisit of world 2 therefore keeps the original place to go back to.
  if (*kRevisitActive == 0) {
    vdk::guest::WriteString(
        kRevisitReturnLevel,
        vdk::guest::ReadString(engine::game::kLevelNameMirror, engine::game::kLevelNameFieldBytes - 1),
        kRevisitReturnLevelBytes);
    *kRevisitActive = 1;
    *kRevisitStarted = 1;
    *kRevisitSavedWorld = *kCurrentWorld;
  }
  *kRevisitWorld = slot + 1;
  *kRevisitScore = 0;
  *kRevisitScoreSaved = 0;
  *kWorldStartScore = GetProgressScore(slot + 1);
  // The table is indexed from zero while the stored world number counts from one: slot 0 is world
  // 1. A zero entry starts no level.
  const uint32_t level = kWorldLevelNames[slot];
  if (level != 0) StartLevelFromFrontEnd(level);
}

void ConfirmYes(GuestPtr<FrontEndPage> page) {
  const uint32_t row = *kSelectedItem;
  switch (static_cast<uint32_t>(page->pageId)) {
    case kNameEntryPageId:
      if (!PassDeviceCheck()) return;
      *kNameEntrySaved = 1;
      // When the front end was opened on name entry, the picture is saved first and the menu moves
      // to its saving mode, replacing the normal mode HandleConfirmBox set before calling.
      // Otherwise progress is saved at once.
      if (*kFrontEndMode == kOpenedOnNameEntry) {
        services::SaveScreenPictureForSave(ui::kNameBuffer);
        *kMenuMode = navigation::kMenuSaving;
      } else {
        SaveProgressNow();
      }
      break;
    case kSaveListPageId: {
      const uint32_t index = navigation::SelectedIndex();
      // The index must be checked before the entry's address is formed from it. An already loaded
      // game also blocks a second load.
      if (page->visibleRows == 0 || *kGameLoaded != 0 || index >= kSaveListCapacity) break;
      const uint32_t name = (kSaveList + index).Field(&SaveListEntry::name).address();
      // An entry whose name begins with a zero byte is empty and is not loaded.
      if (*vdk::guest::HostOf(name) == 0) break;
      // The flag is set only when the load reports success, so after a failure the guard above
      // still lets the player try again.
      if (kLoadGameFromStorage(name) != 0) *kGameLoaded = 1;
      break;
    }
    case kWorldPageId:
      ConfirmWorld();
      break;
    case kTopMenuPageId:
      if (row == 5) kReturnToTitle();
      break;
    case kOptionsPageId:
      if (row == 4) StartNewGame();
      break;
    case kControllerOptionsPageId:
      RevertControllerOptions();
      PopPage();
      break;
    case kVolumePageId:
      RevertVolumeEdit();
      PopPage();
      break;
    case kUnlockListPageId:
      StartListedLevel(navigation::SelectedIndex());
      break;
    case kUnlockGridPageId: {
      // The product is formed in 64 bits, so it cannot wrap before the range check. Row 2 of 4
      // columns with column 1 gives cell 9.
      const int64_t cell = static_cast<int64_t>(*ui::kKeyRow) * *ui::kKeyColumns + *ui::kKeyColumn;
      if (cell < 0 || cell >= kGridMovieCount) break;
      const uint32_t movie_name = kGridMovieNames[static_cast<uint32_t>(cell)];
      if (movie_name != 0) movie::kQueueMovie(movie_name, 1, 0);
      // Runs even when the cell had no movie name and nothing was queued; a level start may then
      // follow.
      movie::kStartQueuedMovie();
      if (*kMenuLevelA != 0) StartLevelFromFrontEnd(*kMenuLevelA);
      break;
    }
    case kPauseMenuPageId:
      if (row == 6) vdk::system::XamLoaderLaunchTitle(0, 0);
      break;
    default:
      break;
  }
}

}  // namespace

// Handles at most one control per call, with back taking priority over left or right, and those
// over accept.
void HandleConfirmBox() {
  vdk::guest::Enter<"HandleConfirmBox">();
  if (ControlJustPressed(navigation::kControlBack)) {
    *kMenuMode = kMenuNormal;
    *kNameEntrySaved = 0;
    return;
  }
  // With two choices, both directions are the same toggle.
  if (ControlJustPressed(navigation::kControlLeft) || ControlJustPressed(navigation::kControlRight)) {
    Sound(navigation::kSoundCursor);
    ui::ToggleConfirmChoice();
    return;
  }
  if (!ControlJustPressed(navigation::kControlAccept)) return;
  *kMenuMode = kMenuNormal;
  Sound(navigation::kSoundAccept);
  const uint32_t choice = ui::GetConfirmChoice();
  if (choice == 0) {
    *kNameEntrySaved = 0;
    return;
  }
  // The box is already closed by now, so a choice other than 0 or 1 closes it without any action.
  if (choice != 1) return;
  const GuestPtr<FrontEndPage> page = navigation::CurrentPageOrNull();
  if (page.address() != 0) ConfirmYes(page);
}

}  // namespace tavo::frontend::menus

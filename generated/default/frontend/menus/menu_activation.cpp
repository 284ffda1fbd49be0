// What the accept control does on each page, and the leaderboard and unlock-list starts it uses.
#include <vdk/guest/guest.h>
#include <vdkruntime/system/dialogs.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/level_flow/level_names_records.h"
#include "frontend/menus/menu_navigation_api.h"
#include "frontend/menus/menu_navigation_internal.h"
#include "frontend/menus/menus_api.h"
#include "frontend/services/save_content_api.h"
#include "frontend/services/signin_api.h"
#include "frontend/services/stats_api.h"
#include "frontend/ui/ui_api.h"
#include "frontend/movie/movie_api.h"

namespace tavo::frontend::menus {

using navigation::CurrentPageOrNull;
using navigation::FrontEndText;
using navigation::OpenConfirmBox;
using navigation::OpenMessagePage;
using navigation::PassDeviceCheck;
using vdk::GuestPtr;

namespace {

inline constexpr uint32_t kLeaderboardView = 1;
inline constexpr uint32_t kLeaderboardPage = 10;
// The pause menu's new-save row compares with >=, so 99 contents still let a save be made and 100
// refuse it. It equals kSaveListCapacity, the rows the saved-games table can hold.
inline constexpr uint32_t kSaveContentLimit = 100;
// Text-table entries of the boxes and messages.
inline constexpr uint32_t kTextLoadSave = 84;
inline constexpr uint32_t kTextPlayWorld = 85;
inline constexpr uint32_t kTextEndRevisit = 86;
inline constexpr uint32_t kTextQuitGame = 87;
inline constexpr uint32_t kTextSaved = 120;
inline constexpr uint32_t kTextDefaultsRestored = 119;
inline constexpr uint32_t kTextStartLevel = 81;
inline constexpr uint32_t kTextPlayMovie = 82;
inline constexpr uint32_t kTextDashboard = 141;
// Save error codes the menus report.
inline constexpr uint32_t kErrorTooManySaves = 2;
inline constexpr uint32_t kErrorUnreadableSave = 4;
inline constexpr uint32_t kErrorNotOnline = 0x1000;
inline constexpr uint32_t kErrorNoOnlinePrivilege = 0x10000;
// The pause menu's new-save keyboard.
inline constexpr int32_t kNewSaveKeyColumns = 10;
inline constexpr int32_t kNewSaveKeyRows = 5;
inline constexpr uint8_t kNewSaveNameCapacity = 5;
inline constexpr int32_t kNewSaveKeyColumn = 6;
inline constexpr int32_t kNewSaveKeyRow = 4;

void Sound(uint32_t number) { ui::PlayUiSound(number); }

// The zero address is tested first, so HostOf is never asked to translate it.
bool IsEmptyText(uint32_t text) { return text == 0 || *vdk::guest::HostOf(text) == 0; }

// Loads the save of that name once: GameLoaded stays 1 after a success.
void LoadOnce(uint32_t name) {
  // kGameLoaded is the same word as kProgressCommitRequest. Setting it here makes UpdateMenuGate
  // clear it, commit the loaded progress and start the resume level, so the test blocks a second
  // load only while the first still waits for the gate.
  if (*kGameLoaded != 0 || IsEmptyText(name)) return;
  if (kLoadGameFromStorage(name) != 0) *kGameLoaded = 1;
}

// An index past the table gives a null pointer instead of an address beyond kSaveList, so the
// caller must test address() before it reads the entry.
GuestPtr<SaveListEntry> SavedGameAt(uint32_t index) {
  if (index >= kSaveListCapacity) return GuestPtr<SaveListEntry>{0};
  return kSaveList + index;
}

// The accept on the name-entry page's confirm row.
void AcceptTypedName() {
  // Three modes are handled: the top and pause menus save the game progress under the typed name,
  // and the name-entry mode saves a screen picture under it. Any other mode does nothing.
  const uint32_t mode = *kFrontEndMode;
  if (mode == kOpenedOnTopMenu || mode == kOpenedOnPauseMenu) {
    if (!PassDeviceCheck()) return;
    // kCurrentSaveName has 8 bytes, so at most 7 characters are taken from the name buffer and the
    // terminator still fits.
    vdk::guest::WriteString(kCurrentSaveName,
                            vdk::guest::ReadString(ui::kNameBuffer, kCurrentSaveNameBytes - 1),
                            kCurrentSaveNameBytes);
    if (IsEmptyText(kCurrentSaveName)) {
      Sound(navigation::kSoundRefused);
      return;
    }
    Sound(navigation::kSoundAccept);
    if (mode == kOpenedOnPauseMenu) {
      // A save named from the pause menu starts at the first world: the current level name and its
      // mirror both get that name before the save below is written. A zero name word leaves both
      // as they are.
      ui::kFillRandomWords(kPageSettingWords.address(), 4, 0);
      const uint32_t first_world = kWorldLevelNames[0];
      if (first_world != 0) {
        const std::string name =
            vdk::guest::ReadString(first_world, engine::game::kLevelNameFieldBytes - 1);
        vdk::guest::WriteString(engine::game::kGetCurrentLevelName(), name,
                                engine::game::kLevelNameFieldBytes);
        vdk::guest::WriteString(engine::game::kLevelNameMirror, name, engine::game::kLevelNameFieldBytes);
      }
      *kNameEntrySaved = 1;
    }
    // No text means the name can be saved to at once; otherwise the text is the question of the
    // confirm box. kNameEntrySaved was set to 1 ahead for the pause menu and goes back to 0 here,
    // because nothing is saved until the box is answered.
    const uint32_t text = GetExistingSaveText(kCurrentSaveName);
    if (text == 0) {
      SaveProgressNow();
    } else {
      OpenConfirmBox(text);
      *kNameEntrySaved = 0;
    }
  } else if (mode == kOpenedOnNameEntry) {
    if (IsEmptyText(ui::kNameBuffer)) {
      Sound(navigation::kSoundRefused);
      return;
    }
    Sound(navigation::kSoundAccept);
    // This branch works straight from the name buffer and leaves kCurrentSaveName alone. After a
    // direct save the mode becomes kMenuSaving, which UpdateMenuGate takes as its cue to pop the
    // name-entry page.
    const uint32_t text = GetNamedSaveText(ui::kNameBuffer);
    if (text == 0) {
      services::SaveScreenPictureForSave(ui::kNameBuffer);
      *kMenuMode = navigation::kMenuSaving;
    } else {
      OpenConfirmBox(text);
    }
  }
}

void ActivateNameEntry() {
  // The last row is the confirm row. With 5 rows, rows 0 to 3 press the key under the cursor and
  // row 4 accepts the name; MenuIdleInput moves the cursor there to accept from a keyboard.
  if (*ui::kKeyRow < *ui::kKeyRows - 1) {
    Sound(navigation::kSoundAccept);
    ui::PressNameEntryKey();
    return;
  }
  AcceptTypedName();
}

void ActivateSavedGame(GuestPtr<FrontEndPage> page, uint32_t index) {
  const GuestPtr<SaveListEntry> entry = SavedGameAt(index);
  if (entry.address() == 0) return;
  // A score of -1 marks an entry whose body could not be read. It is reported by name and refused
  // before the device check, so no load is tried on it.
  if (entry->score == -1) {
    ReportSaveError(kErrorUnreadableSave, entry.Field(&SaveListEntry::name).address());
    Sound(navigation::kSoundRefused);
    return;
  }
  if (!PassDeviceCheck()) return;
  if (page->visibleRows != 0) {
    // From the pause menu the save loads at once; in other modes the box asks first and no load
    // starts here.
    if (*kFrontEndMode == kOpenedOnPauseMenu) {
      LoadOnce(entry.Field(&SaveListEntry::name).address());
    } else {
      OpenConfirmBox(FrontEndText(kTextLoadSave));
    }
  }
  Sound(navigation::kSoundAccept);
}

void ActivateWorldPage() {
  *kWorldConfirmKind = 0;
  // Equality means the current page is the last unlocked one: with 4 ring pages unlocked that is
  // slot 3, while slots 0 to 2 go straight to the play question. On the last page the script
  // progress flag also leads there; without it, only a running revisit opens a box. The sum is
  // made in 64 bits so that a slot of 0xFFFFFFFF cannot wrap to 0.
  if (static_cast<int64_t>(*kUnlockedRingPages) != int64_t{*kCurrentPageSlot} + 1 ||
      *kScriptProgressFlag != 0) {
    OpenConfirmBox(FrontEndText(kTextPlayWorld));
  } else if (*kRevisitActive != 0) {
    *kWorldConfirmKind = 1;
    OpenConfirmBox(FrontEndText(kTextEndRevisit));
  }
}

void ShowAchievements() {
  if (navigation::ActiveSigninState() == 0) return;
  vdk::system::XamShowAchievementsUI(kStorageState->active_user);
}

// Shared by the top menu and the pause menu. Sign-in state 2 opens the board; otherwise the error
// tells an account enabled for online play but lacking the privilege from one that is not online,
// and the row goes to -1, none selected.
void ActivateLeaderboardRow() {
  if (navigation::ActiveSigninState() == 2) {
    OpenLeaderboard();
    return;
  }
  ReportSaveError(services::IsActiveUserLiveEnabled() ? kErrorNoOnlinePrivilege : kErrorNotOnline,
                  0);
  *kLeaderboardRow = -1;
}

void ActivateTopMenu(uint32_t row) {
  switch (row) {
    case 0:
      if (!navigation::CurrentLevelIs(kMenuLevelA) && !navigation::CurrentLevelIs(kMenuLevelB)) {
        CloseFrontEnd();
      } else {
        // LoadOnce ignores an empty name, so without a current save this row has no effect in the
        // menu levels.
        LoadOnce(kCurrentSaveName);
      }
      break;
    case 1:
      PushPage(*kOptionsSlot);
      break;
    case 2:
      // The list is read again before the page is pushed, so the page opens on the contents as
      // they are now.
      RefreshSaveList();
      PushPage(*kSaveListSlot);
      break;
    case 3:
      ShowAchievements();
      break;
    case 4:
      ActivateLeaderboardRow();
      break;
    case 5:
      OpenConfirmBox(FrontEndText(kTextQuitGame));
      break;
    default:
      break;
  }
}

void ActivateOptions(uint32_t row) {
  switch (row) {
    case 0:
      PushPage(*kControllerMenuSlot);
      break;
    case 1:
      kBeginVolumeEdit();
      PushPage(*kVolumeSlot);
      break;
    case 2:
      // The message page opens only when the write reports success with a nonzero result.
      if (kSaveGameToStorage(kCurrentSaveName, 0) != 0) OpenMessagePage(FrontEndText(kTextSaved));
      break;
    case 3:
      PushPage(*kTextSetSlot);
      break;
    case 4:
      // kConfirmReason records which case applies: 0 starts a new game without asking, 2 saves the
      // progress and then asks, and 1 only asks. It is set before the box opens.
      if (navigation::CurrentLevelIs(kSpecialLevelA)) {
        *kConfirmReason = 0;
        StartNewGame();
      } else if (navigation::CurrentLevelIs(kSpecialLevelB)) {
        *kConfirmReason = 2;
        SaveProgressNow();
        OpenConfirmBox(FrontEndText(kTextQuitGame));
      } else {
        *kConfirmReason = 1;
        OpenConfirmBox(FrontEndText(kTextQuitGame));
      }
      break;
    default:
      break;
  }
}

void ActivateControllerMenu(uint32_t row) {
  switch (row) {
    case 0:
      PushPage(*kTextSheetSlot);
      break;
    case 1:
      BeginControllerOptionsEdit();
      PushPage(*kControllerOptionsSlot);
      break;
    case 2:
      // Only words 0 to 2 go back to their defaults. Word 3 keeps its value; it is written when
      // the volume or controller options page is accepted.
      kControllerOptionWords[0] = 1;
      kControllerOptionWords[1] = 0;
      kControllerOptionWords[2] = 0;
      OpenMessagePage(FrontEndText(kTextDefaultsRestored));
      break;
    default:
      break;
  }
}

void ActivateUnlockables(uint32_t row) {
  switch (row) {
    case 0:
      // The list opens scrolled to its top. A slot without a page skips the reset.
      if (const GuestPtr<FrontEndPage> list = navigation::PageOrNull(*kUnlockListSlot);
          list.address() != 0) {
        list->firstVisible = 0;
      }
      PushPage(*kUnlockListSlot);
      break;
    // The grid borrows the name-entry keyboard's cursor words. Three columns by three rows give
    // the 9 cells that ActivateMenuItem numbers, starting at the top left one.
    case 1:
      *ui::kKeyColumns = 3;
      *ui::kKeyRows = 3;
      *ui::kKeyColumn = 0;
      *ui::kKeyRow = 0;
      PushPage(*kUnlockGridSlot);
      break;
    case 2:
      *kPictureIndex = 0;
      if (const GuestPtr<FrontEndPage> pictures = navigation::PageOrNull(*kPictureSlot);
          pictures.address() != 0) {
        pictures->firstVisible = 0;
      }
      PushPage(*kPictureSlot);
      break;
    case 3:
      PushPage(*kCodeSlot);
      break;
    default:
      break;
  }
}

void ActivatePauseMenu(uint32_t row) {
  switch (row) {
    case 0:
      if (!PassDeviceCheck()) return;
      // The contents are counted only while saving is available; when it is not, the limit is
      // skipped and the name page still opens.
      if (IsSaveUnavailable() == 0 && CountSaveContents() >= kSaveContentLimit) {
        ReportSaveError(kErrorTooManySaves, 0);
        Sound(navigation::kSoundRefused);
        return;
      }
      // The keyboard state is set up before the page is pushed. The cursor starts on row 4 of 5,
      // the confirm row, so an accept without moving goes to AcceptTypedName instead of pressing a
      // key.
      ClearNameBuffer();
      MakeNewSaveName(kCurrentSaveName);
      *ui::kKeyColumns = kNewSaveKeyColumns;
      *ui::kKeyRows = kNewSaveKeyRows;
      *ui::kNameCapacity = kNewSaveNameCapacity;
      *ui::kKeyColumn = kNewSaveKeyColumn;
      *ui::kKeyRow = kNewSaveKeyRow;
      *ui::kNameCursor = 0;
      PushPage(*kNameEntrySlot);
      break;
    case 1:
      RefreshSaveList();
      PushPage(*kSaveListSlot);
      break;
    case 2:
      PushPage(*kOptionsSlot);
      break;
    case 3:
      // The slot ring must be built before its page is current, because the gate's thumbnail
      // loader asks it for the slot to show.
      BuildSaveSlotList();
      PushPage(*kSaveSlotsSlot);
      break;
    case 4:
      ShowAchievements();
      break;
    case 5:
      ActivateLeaderboardRow();
      break;
    case 6:
      OpenConfirmBox(FrontEndText(kTextDashboard));
      break;
    default:
      break;
  }
}

}  // namespace

void OpenLeaderboard() {
  vdk::guest::Enter<"OpenLeaderboard">();
  *kLeaderboardFriendsOnly = 0;
  // The read is requested from rank 1 for 10 rows. The first rank, busy word and request time are
  // then set to match it before the page is shown.
  services::RequestLeaderboardRead(kLeaderboardView, 1, kLeaderboardPage);
  *kLeaderboardFirstRank = 1;
  *kLeaderboardBusy = 1;
  *kLeaderboardRequestTime = engine::game::kGetTimeMilliseconds();
  PushPage(*kLeaderboardSlot);
}

void StartListedLevel(uint32_t index) {
  vdk::guest::Enter<"StartListedLevel">();
  if (index >= kListedLevelCount) return;
  // A zero word is a level without a name: the call then ends before anything is marked visited or
  // started.
  const uint32_t name = kLevelNames[index];
  if (name == 0) return;
  MarkLevelVisited(name);
  // The progress is kept aside when the campaign level is not one the list starts.
  if (IsLevelInList(engine::game::kLevelNameMirror) == 0) *kProgressSnapshot = *kProgressRecord;
  StartLevelFromFrontEnd(name);
}

void ActivateMenuItem() {
  vdk::guest::Enter<"ActivateMenuItem">();
  const GuestPtr<FrontEndPage> page = CurrentPageOrNull();
  if (page.address() == 0) return;
  // The row counts from the top of the visible part, the index from the start of the list: with
  // firstVisible 4 and row 2 the index is 6. Fixed menus switch on the row, while the saved games
  // and the unlock list use the index.
  const uint32_t row = *kSelectedItem;
  const uint32_t index = navigation::SelectedIndex();
  switch (static_cast<uint32_t>(page->pageId)) {
    case kNameEntryPageId:
      ActivateNameEntry();
      break;
    case kSaveListPageId:
      ActivateSavedGame(page, index);
      break;
    case kWorldPageId:
      ActivateWorldPage();
      break;
    case kTopMenuPageId:
      ActivateTopMenu(row);
      break;
    case kOptionsPageId:
      ActivateOptions(row);
      break;
    case kControllerOptionsPageId:
    case kVolumePageId:
      // Accepting makes the pending value the active option word and leaves directly.
      // MenuBackAction asks before it leaves these two pages.
      kControllerOptionWords[3] = *kPendingOptionWord3;
      PopPage();
      break;
    case kControllerMenuPageId:
      ActivateControllerMenu(row);
      break;
    case kSpacedListPageId:
      if (row == 0) PushPage(*kSingleLineSlot);
      break;
    case kUnlockablesMenuPageId:
      ActivateUnlockables(row);
      break;
    case kUnlockListPageId:
      // Items from the unlocked count on are ignored. A nonzero second prompt slot skips the
      // question and starts the level at once.
      if (index < *kUnlockedListItems) {
        if (*PromptSlot(1) == 0) {
          OpenConfirmBox(FrontEndText(kTextStartLevel));
        } else {
          StartListedLevel(index);
        }
      }
      break;
    case kUnlockGridPageId: {
      // Cells are numbered row by row: row 1, column 2 of the 3 by 3 grid is cell 5, which needs
      // at least 6 unlocked cells. The product is made in 64 bits so that odd cursor values cannot
      // overflow it.
      const int64_t cell = static_cast<int64_t>(*ui::kKeyRow) * *ui::kKeyColumns + *ui::kKeyColumn;
      if (cell >= 0 && cell < *kUnlockedGridCells) OpenConfirmBox(FrontEndText(kTextPlayMovie));
      break;
    }
    case kPauseMenuPageId:
      ActivatePauseMenu(row);
      break;
    case kSingleLinePageId:
    case kCodeLinePageId:
      PopPage();
      break;
    case kLeaderboardPageId:
      // The card needs an online user and a selected row. Row -1 is none, and the cast would turn
      // it into a huge row number.
      if (navigation::ActiveSigninState() == 2 && *kLeaderboardRow != -1) {
        services::ShowLeaderboardRowGamerCard(static_cast<uint32_t>(*kLeaderboardRow));
      }
      break;
    default:
      break;
  }
}

}  // namespace tavo::frontend::menus

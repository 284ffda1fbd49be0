// The page navigation, the menu activation and confirmation, the menu input and the saved-game
// lists: what the pages and the rest of the front end call.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "frontend/menus/menu_navigation_records.h"

namespace tavo::frontend::menus {

// ---- Page changes (each plays UI sound 4 and clears the target's disabled rows) --------------

// Pushes the current page and goes to slot (at most four pages deep).
void PushPage(uint32_t slot);
// Goes back to the page under the current one; with none, closes the front end unless its mode
// keeps it open.
void PopPage();
// Goes to slot with an empty page stack.
void JumpToPage(uint32_t slot);
// The neighbouring page of the page ring, skipping the world pages not yet unlocked.
void ShowPreviousRingPage();
void ShowNextRingPage();
// Clears the page's disabled rows, then disables the rows its rules lock.
void ResetPageRows(uint32_t slot);

// ---- The cursor on the current page --------------------------------------------------------

// Up and down wrap at the ends of the list; the scrolls stop there with UI sound 10.
void MoveCursorUp();
void MoveCursorDown();
void ScrollListUp();
void ScrollListDown();

// ---- The direction and leaderboard controls ------------------------------------------------

void HandleUpControl();
void HandleDownControl();
void HandleLeftControl();
void HandleRightControl();
// The current page's option byte of the selected row := value, with the option it stands for.
void SetOptionOfRow(uint8_t value);
void HandleJumpControl();
void HandleFindControl();
void HandleFilterControl();

// ---- Activation and the confirm box ----------------------------------------------------------

// The accept control on the current page.
void ActivateMenuItem();
// The confirm box's controls while it is up: cancel, toggle, answer.
void HandleConfirmBox();
// The leaderboard page with the first ten rows of the whole board.
void OpenLeaderboard();
// Starts level i of the unlock list.
void StartListedLevel(uint32_t index);

// ---- The saved-game lists --------------------------------------------------------------------

// Reads the saved-games list from the device's save contents.
void RefreshSaveList();
// One content record into a saved-games entry: kSaveListRejected, else 1 when its body was read,
// 0 when not.
uint32_t ReadSaveListEntry(uint32_t content, vdk::GuestPtr<SaveListEntry> entry);
// Builds the save-slot ring from the contents whose file name begins with a space.
void BuildSaveSlotList();
void FreeSaveSlotList();
// The slot before or after the last shown one (-1: the current slot), its content path copied to
// out_text; -1 without a list.
int32_t StepSaveSlotBack(int32_t last_shown, uint32_t out_text);
int32_t StepSaveSlotForward(int32_t last_shown, uint32_t out_text);
// The current slot's entry, or the no-slot text without one.
uint32_t GetSaveSlotEntry();
// The current slot's number as shown (0..99).
int32_t GetSaveSlotNumber();

// ---- The menu input --------------------------------------------------------------------------

// Once per UI frame: the gate, then at most one pressed control turned into one menu action.
void DispatchMenuInput();
// The acknowledged save errors, a progress commit and the thumbnails; 0 = no menu input.
uint32_t UpdateMenuGate();
void MenuLeftAction();
void MenuRightAction();
void MenuBackAction();
// No control pressed: a typed keystroke on the name-entry page.
void MenuIdleInput();

}  // namespace tavo::frontend::menus

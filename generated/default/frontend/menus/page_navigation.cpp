// Moving between pages (the page stack, the page ring, jumps), the cursor on the current page and
// the direction controls. A page change is only requested here: the slide of the UI frame takes
// the requested slot over.
#include <algorithm>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "frontend/menus/menu_navigation_api.h"
#include "frontend/menus/menu_navigation_internal.h"
#include "frontend/menus/menus_api.h"
#include "frontend/movie/movie_api.h"
#include "frontend/services/signin_api.h"
#include "frontend/services/stats_api.h"
#include "frontend/ui/ui_api.h"

namespace tavo::frontend::menus {

using navigation::CurrentPageOrNull;
using navigation::CurrentPageId;
using navigation::PageOrNull;
using vdk::GuestPtr;

namespace {

// Depth -1 means an empty stack, so indexes 0 to 4 hold at most five pages to go back to.
inline constexpr uint32_t kPageStackLimit = 4;  // the deepest index of the five-word stack
// Slots below this one are subject to the unlock limit in the ring moves; slots from here on are
// not.
inline constexpr uint32_t kFirstNonWorldSlot = 9;
inline constexpr uint32_t kLeaderboardView = 1;
inline constexpr uint32_t kLeaderboardPage = 10;
// Both the number of rows asked for in a friends read and the most rows HandleFindControl
// searches.
inline constexpr uint32_t kFriendsRowLimit = 101;

void Sound(uint32_t number) { ui::PlayUiSound(number); }

// The rows a cursor walks: visibleRows, cut at the ten rows a page has.
uint32_t RowsOf(GuestPtr<FrontEndPage> page) {
  // The cut also keeps row numbers inside the rowDisabled array.
  return std::min<uint32_t>(page->visibleRows, kPageRowCount);
}

// The last scroll offset: itemCount - visibleRows, 0 for a list shorter than its rows.
uint32_t LastScrollOf(GuestPtr<FrontEndPage> page) {
  // The test comes before the subtraction because the values are unsigned: 12 items in 10 rows
  // give 2, while 3 items in 10 rows would otherwise wrap to a huge offset.
  const uint32_t items = page->itemCount;
  const uint32_t rows = RowsOf(page);
  return items > rows ? items - rows : 0;
}

bool RowDisabled(GuestPtr<FrontEndPage> page, uint32_t row) {
  return row < kPageRowCount && page->rowDisabled[row] != 0;
}

enum class Direction { kUp, kDown };
// kWrap goes on from the other end of the list; kStop plays the refusal sound and leaves the
// cursor where it is.
enum class AtEnd { kWrap, kStop };

// One cursor move with its sound; a disabled row repeats it. Every position of the list is
// visited at most once, so a page whose rows are all disabled stops after one round.
void StepCursor(Direction direction, AtEnd at_end) {
  const GuestPtr<FrontEndPage> page = CurrentPageOrNull();
  if (page.address() == 0) return;
  const uint32_t rows = RowsOf(page);
  // An empty page must leave here, since rows - 1 below would wrap around.
  if (rows == 0) return;
  const uint32_t last_scroll = LastScrollOf(page);
  // With 10 rows and 12 items, last_scroll is 2 and the loop takes at most 13 steps, enough to
  // pass the 12 positions of a full round.
  const uint32_t positions = rows + last_scroll + 1;
  for (uint32_t step = 0; step < positions; ++step) {
    uint32_t row = *kSelectedItem;
    uint32_t scroll = page->firstVisible;
    // A cursor left beyond this page's rows, for instance by a longer page, is first brought back
    // to the last row.
    if (row >= rows) row = rows - 1;
    // The cursor moves inside the window first, and the window scrolls only once the cursor is at
    // its edge. With 10 rows and 12 items, Down from row 9 at scroll 0 gives scroll 1 with the row
    // still 9.
    if (direction == Direction::kUp) {
      if (row > 0) {
        row -= 1;
      } else if (scroll > 0) {
        scroll -= 1;
      } else if (at_end == AtEnd::kWrap) {
        // Wrapping up from the first item shows the end of the list: with 10 rows and 12 items,
        // scroll 2 and row 9, which is item 11.
        scroll = last_scroll;
        row = rows - 1;
      } else {
        Sound(navigation::kSoundRefused);
        return;
      }
    } else {
      if (row + 1 < rows) {
        row += 1;
      } else if (scroll < last_scroll) {
        scroll += 1;
      } else if (at_end == AtEnd::kWrap) {
        row = 0;
        scroll = 0;
      } else {
        Sound(navigation::kSoundRefused);
        return;
      }
    }
    // The sound is inside the loop, so it is requested again for each disabled row passed over.
    Sound(navigation::kSoundCursor);
    *kSelectedItem = row;
    page->firstVisible = scroll;
    // Both words are stored before this test, because the next round reads its start position back
    // from them. The disabled flags belong to window rows, not to list items, so scrolling does
    // not move them.
    if (!RowDisabled(page, row)) return;
  }
}

// Disables row r of the page; a cursor on it moves off (down from row 0, else up).
void DisableRow(GuestPtr<FrontEndPage> page, uint32_t row) {
  page->rowDisabled[row] = 1;
  if (*kSelectedItem != row) return;
  if (row == 0) {
    MoveCursorDown();
  } else {
    MoveCursorUp();
  }
}

// Nothing is drawn or switched here; kCurrentPageSlot keeps the old page until the slide takes
// over kNextPageSlot. A second request before that replaces the first.
void RequestPage(uint32_t slot, uint32_t direction) {
  *kSlideDirection = direction;
  *kNextPageSlot = slot;
  *kMenuMode = kMenuSlideOut;
}

// The busy flag makes the leaderboard handlers ignore further moves and requests while it is set;
// the time records when the wait began.
void NoteLeaderboardRequest() {
  *kLeaderboardBusy = 1;
  *kLeaderboardRequestTime = engine::game::kGetTimeMilliseconds();
}

// KeyColumn or KeyRow one step along a grid of count cells, wrapping at both ends.
void StepGridIndex(GuestPtr<vdk::be_s32> index, int32_t count, int32_t step) {
  // Without cells the index is forced to 0, since wrapping to count - 1 would give a negative
  // index.
  if (count < 1) {
    *index = 0;
    return;
  }
  int32_t value = *index + step;
  // With 4 cells, a step of -1 from 0 gives 3 and a step of 1 from 3 gives 0. An index already out
  // of range is also brought back into the grid.
  if (value < 0) value = count - 1;
  if (value >= count) value = 0;
  *index = value;
}

}  // namespace

// ---- Page changes ----------------------------------------------------------------------------

void ResetPageRows(uint32_t slot) {
  // Push, pop, jump and both ring moves call this for their target, so the rows are judged afresh
  // on each arrival. All flags are cleared first, otherwise a row disabled on an earlier visit
  // would stay so after its reason had gone.
  vdk::guest::Enter<"ResetPageRows">();
  const GuestPtr<FrontEndPage> page = PageOrNull(slot);
  if (page.address() == 0) return;
  for (uint32_t row = 0; row < kPageRowCount; ++row) page->rowDisabled[row] = 0;
  if (slot == *kUnlockablesMenuSlot && *kScriptProgressFlag == 0) DisableRow(page, 3);
  if (slot == *kTopMenuSlot && navigation::CurrentLevelIs(kSpecialLevelB)) DisableRow(page, 0);
  if (slot == *kOptionsSlot) {
    // Either condition alone is enough to disable row 2.
    if (*kNoticeLineShown == 0) DisableRow(page, 2);
    if (IsSaveUnavailable() != 0) DisableRow(page, 2);
  }
}

// Goes one level deeper: the page being left is stored on the stack for PopPage, then the slide to
// the new slot is requested. With a full stack the request is dropped after its sound.
void PushPage(uint32_t slot) {
  vdk::guest::Enter<"PushPage">();
  Sound(navigation::kSoundPage);
  const int32_t depth = *kPageStackDepth;
  if (depth >= static_cast<int32_t>(kPageStackLimit)) return;
  ResetPageRows(slot);
  // An empty stack (-1) puts the first entry at index 0; a depth of 3 puts the last one at index
  // 4.
  const int32_t top = depth < 0 ? 0 : depth + 1;
  *kPageStackDepth = top;
  // This relies on kCurrentPageSlot still naming the old page, as RequestPage changes only the
  // next slot.
  kPageStack[top] = *kCurrentPageSlot;
  RequestPage(slot, 1);
  // A nonzero word in prompts 4 and 5 turns off the page jumps of HandleJumpControl and
  // HandleFindControl, leaving those controls to the leaderboard page.
  for (uint32_t prompt = 2; prompt <= 5; ++prompt) *PromptSlot(prompt) = 1;
  if (slot == *kSpacedListSlot || slot == *kSaveSlotsSlot || slot == *kCodeSlot ||
      (slot == *kUnlockGridSlot && *kUnlockedGridCells == 0)) {
    *PromptSlot(6) = 1;
  }
}

// Goes back one level, after finishing what the page being left still has open. On an empty stack
// it closes the front end instead, if the way it was opened allows that.
void PopPage() {
  vdk::guest::Enter<"PopPage">();
  Sound(navigation::kSoundPage);
  const uint32_t current = *kCurrentPageSlot;
  if (current == *kControllerOptionsSlot || current == *kVolumeSlot) *PromptSlot(6) = 0;
  // The edited levels are applied on the way out of the volume page, before the slide is
  // requested.
  if (current == *kVolumeSlot) ApplyVolumeLevels();
  // After a name was saved in pause-menu mode, leaving the page queues the movie, if one is set,
  // and starts the first world's level. The flag is cleared at once so that this runs a single
  // time per save; the code then carries on with the normal way back.
  if (*kFrontEndMode == kOpenedOnPauseMenu && current == *kNameEntrySlot &&
      *kNameEntrySaved != 0) {
    *kNameEntrySaved = 0;
    if (*kAfterSaveMovie != 0) movie::kQueueMovie(*kAfterSaveMovie, 1, 0);
    movie::kStartQueuedMovie();
    if (*kFirstWorldLevel != 0) StartLevelFromFrontEnd(*kFirstWorldLevel);
  }
  int32_t depth = *kPageStackDepth;
  if (depth < 0) {
    // The front end stays open in pause-menu mode, while prompt 1 is nonzero, or when it was
    // opened on the unlockables menu with an argument other than 1.
    const uint32_t mode = *kFrontEndMode;
    if (mode == kOpenedOnPauseMenu || *PromptSlot(1) != 0 ||
        (mode == kOpenedOnUnlockables && *kUnlockablesArgument != 1)) {
      return;
    }
    CloseFrontEnd();
    return;
  }
  // The depth is a stored word, so it is limited before it indexes the five-word stack.
  if (depth > static_cast<int32_t>(kPageStackLimit)) depth = kPageStackLimit;
  const uint32_t target = kPageStack[depth];
  ResetPageRows(target);
  *kPageStackDepth = depth - 1;
  RequestPage(target, 1);
  // Back at the page the stack started from, the prompts are set to 0 again, which lets the jump
  // controls work. Popping from depth 0 is the case that gets here.
  if (depth - 1 < 0) {
    for (uint32_t prompt = 2; prompt <= 6; ++prompt) *PromptSlot(prompt) = 0;
  }
}

// Unlike PushPage this forgets the way back: the stack is emptied, so a following PopPage takes
// its closing branch instead of returning to the page left.
void JumpToPage(uint32_t slot) {
  vdk::guest::Enter<"JumpToPage">();
  Sound(navigation::kSoundPage);
  ResetPageRows(slot);
  *kPageStackDepth = -1;
  RequestPage(slot, 1);
  for (uint32_t prompt = 2; prompt <= 5; ++prompt) *PromptSlot(prompt) = 0;
}

void ShowPreviousRingPage() {
  vdk::guest::Enter<"ShowPreviousRingPage">();
  Sound(navigation::kSoundPage);
  const uint32_t current = *kCurrentPageSlot;
  uint32_t target = current == 0 ? *kRingPageCount - 1 : current - 1;
  // At least 0, so slot 0 can be reached backwards even when no ring page is unlocked.
  const int32_t last_unlocked = std::max<int32_t>(*kUnlockedRingPages - 1, 0);
  // With 3 unlocked pages the last is slot 2. Going back from slot 9 aims at 8, which is locked,
  // and lands on 2, or on the top menu when the front end was opened on unlockables.
  if (target < kFirstNonWorldSlot && static_cast<int32_t>(target) > last_unlocked) {
    target = *kFrontEndMode == kOpenedOnUnlockables ? static_cast<uint32_t>(*kTopMenuSlot)
                                                        : static_cast<uint32_t>(last_unlocked);
  }
  // A page slot or a ring count from outside (guest words) never names a page past the table.
  if (target >= kFrontEndPageCount) {
    // The clamp keeps the subtraction from wrapping: a ring count of 0 leads to slot 0, and one
    // that is too large leads to the last page of the table.
    target = std::clamp<uint32_t>(*kRingPageCount, 1, kFrontEndPageCount) - 1;
  }
  ResetPageRows(target);
  RequestPage(target, 1);
}

void ShowNextRingPage() {
  vdk::guest::Enter<"ShowNextRingPage">();
  Sound(navigation::kSoundPage);
  const uint32_t current = *kCurrentPageSlot;
  uint32_t target = current + 1;
  // Past the end, the ring starts over at slot 0, or at the unlockables menu when the front end
  // was opened there.
  if (current + 1 >= *kRingPageCount) {
    target = *kFrontEndMode == kOpenedOnUnlockables ? static_cast<uint32_t>(*kUnlockablesMenuSlot)
                                                        : 0u;
  }
  const int32_t last_unlocked = *kUnlockedRingPages - 1;
  // The counterpart of the backward jump: with 3 unlocked pages, going on from slot 2 aims at 3
  // and skips to 9. With none unlocked the limit is -1, so even slot 0 is skipped.
  if (target < kFirstNonWorldSlot && static_cast<int32_t>(target) > last_unlocked) {
    target = kFirstNonWorldSlot;
  }
  if (target >= kFrontEndPageCount) target = 0;
  ResetPageRows(target);
  // Direction 0 makes this slide differ from the other page changes, which all pass 1.
  RequestPage(target, 0);
}

// ---- The cursor ------------------------------------------------------------------------------

void MoveCursorUp() {
  vdk::guest::Enter<"MoveCursorUp">();
  StepCursor(Direction::kUp, AtEnd::kWrap);
}

void MoveCursorDown() {
  vdk::guest::Enter<"MoveCursorDown">();
  StepCursor(Direction::kDown, AtEnd::kWrap);
}

void ScrollListUp() {
  vdk::guest::Enter<"ScrollListUp">();
  StepCursor(Direction::kUp, AtEnd::kStop);
}

void ScrollListDown() {
  vdk::guest::Enter<"ScrollListDown">();
  StepCursor(Direction::kDown, AtEnd::kStop);
}

// ---- The direction controls ------------------------------------------------------------------

void HandleUpControl() {
  vdk::guest::Enter<"HandleUpControl">();
  const uint32_t id = CurrentPageId();
  // These two lists stop at their ends instead of wrapping.
  if (id == kSaveListPageId || id == kUnlockListPageId) {
    ScrollListUp();
    return;
  }
  MoveCursorUp();
  // The grid position is kept in kKeyRow and kKeyColumn, apart from the page cursor moved above.
  if (id == kNameEntryPageId || id == kUnlockGridPageId) {
    Sound(navigation::kSoundCursor);
    StepGridIndex(ui::kKeyRow, *ui::kKeyRows, -1);
  } else if (id == kLeaderboardPageId) {
    Sound(navigation::kSoundCursor);
    // A negative row or a read in progress blocks the move, so holding the control cannot pile up
    // requests.
    if (*kLeaderboardRow < 0 || *kLeaderboardBusy != 0) return;
    *kLeaderboardRow = *kLeaderboardRow - 1;
    // Row -1 means the cursor has left the top of the loaded ranks, so the preceding block is
    // needed.
    if (*kLeaderboardRow >= 0) return;
    const uint32_t first = *kLeaderboardFirstRank;
    if (first > 1 && *kLeaderboardFriendsOnly == 0) {
      // Steps back ten ranks but not below 1: from first rank 21 it asks for 11, from 11 or from 5
      // it asks for 1.
      const uint32_t rank = first > kLeaderboardPage + 1 ? first - kLeaderboardPage : 1;
      *kLeaderboardFirstRank = rank;
      NoteLeaderboardRequest();
      services::RequestLeaderboardRead(kLeaderboardView, rank, kLeaderboardPage);
    } else {
      *kLeaderboardRow = 0;
    }
  }
}

void HandleDownControl() {
  vdk::guest::Enter<"HandleDownControl">();
  const uint32_t id = CurrentPageId();
  if (id == kSaveListPageId || id == kUnlockListPageId) {
    ScrollListDown();
    return;
  }
  MoveCursorDown();
  if (id == kNameEntryPageId || id == kUnlockGridPageId) {
    Sound(navigation::kSoundCursor);
    StepGridIndex(ui::kKeyRow, *ui::kKeyRows, 1);
  } else if (id == kLeaderboardPageId) {
    Sound(navigation::kSoundCursor);
    if (*kLeaderboardRow < 0 || *kLeaderboardBusy != 0) return;
    const int32_t row = *kLeaderboardRow + 1;
    // The friends list is asked for in one read of up to 101 rows, so the cursor just stops at the
    // last row and no further block is requested.
    if (*kLeaderboardFriendsOnly != 0) {
      const int32_t count = static_cast<int32_t>(services::GetLeaderboardRowCount());
      if (row < count) *kLeaderboardRow = row;
      return;
    }
    *kLeaderboardRow = row;
    // Rows 0 to 9 are in the loaded block. Reaching row 10 asks for the next one: from first rank
    // 1 that is rank 11.
    if (row <= static_cast<int32_t>(kLeaderboardPage) - 1) return;
    const uint32_t rank = *kLeaderboardFirstRank + kLeaderboardPage;
    *kLeaderboardFirstRank = rank;
    NoteLeaderboardRequest();
    services::RequestLeaderboardRead(kLeaderboardView, rank, kLeaderboardPage);
  }
}

namespace {

// The left (choice 1) or right (choice 0) control.
void HandleSideControl(bool left) {
  const GuestPtr<FrontEndPage> page = CurrentPageOrNull();
  if (page.address() == 0) return;
  const uint32_t id = page->pageId;
  const uint32_t row = *kSelectedItem;
  const uint8_t choice = left ? 1 : 0;
  if (id == kNameEntryPageId || id == kUnlockGridPageId) {
    Sound(navigation::kSoundCursor);
    StepGridIndex(ui::kKeyColumn, *ui::kKeyColumns, left ? -1 : 1);
    ui::ResetSpritePulse();
  } else if (id == kVolumePageId && row <= 2) {
    if (left) {
      ui::LowerVolumeLevel();
    } else {
      ui::RaiseVolumeLevel();
    }
  } else if ((id == kVolumePageId && row == 3) || (id == kSpacedListPageId && row == 1) ||
             id == kControllerOptionsPageId) {
    SetOptionOfRow(choice);
  } else if (id == kSaveSlotsPageId) {
    if (left) {
      ui::SelectPreviousSaveSlot();
    } else {
      ui::SelectNextSaveSlot();
    }
  }
}

}  // namespace

void HandleLeftControl() {
  vdk::guest::Enter<"HandleLeftControl">();
  HandleSideControl(true);
}

void HandleRightControl() {
  vdk::guest::Enter<"HandleRightControl">();
  HandleSideControl(false);
}

// Stores the value in the page's option byte and passes it on to the setting behind that row.
void SetOptionOfRow(uint8_t value) {
  vdk::guest::Enter<"SetOptionOfRow">();
  const GuestPtr<FrontEndPage> page = CurrentPageOrNull();
  if (page.address() == 0) return;
  const uint32_t row = *kSelectedItem;
  // The cursor can be on a row without an option byte; the test keeps the index inside
  // optionBytes.
  if (row >= navigation::kOptionByteCount) return;
  // Pressing towards the value already set does nothing, not even the sound.
  if (page->optionBytes[row] == value) return;
  Sound(navigation::kSoundAccept);
  page->optionBytes[row] = value;
  const uint32_t id = page->pageId;
  if (id == kControllerOptionsPageId) {
    // Rows and words do not run in the same order: row 0 sets word 2 and row 1 sets word 1, while
    // row 2 goes through SetPadOptionWord.
    if (row == 0) kControllerOptionWords[2] = value;
    if (row == 1) kControllerOptionWords[1] = value;
    if (row == 2) SetPadOptionWord(value);
  } else if (id == kVolumePageId && row == 3) {
    *kPendingOptionWord3 = value;
  }
}

void HandleJumpControl() {
  vdk::guest::Enter<"HandleJumpControl">();
  // The control has two meanings: a jump to the unlockables menu while prompt 4 is 0, otherwise,
  // on the leaderboard, a return to the top row of the loaded block.
  if (*PromptSlot(4) == 0) {
    JumpToPage(*kUnlockablesMenuSlot);
    return;
  }
  if (CurrentPageId() != kLeaderboardPageId) return;
  Sound(navigation::kSoundCursor);
  if (*kLeaderboardBusy == 0 && *kLeaderboardRow > 0) *kLeaderboardRow = 0;
}

// While prompt 5 is 0 this jumps to the top menu. On the leaderboard it looks for the player's own
// row, first among the loaded rows and then by a new read around the player.
void HandleFindControl() {
  vdk::guest::Enter<"HandleFindControl">();
  if (*PromptSlot(5) == 0) {
    JumpToPage(*kTopMenuSlot);
    return;
  }
  if (CurrentPageId() != kLeaderboardPageId) return;
  Sound(navigation::kSoundCursor);
  // State 2 means signed in to the online service; a merely local sign-in is 1 and is not enough.
  if (navigation::ActiveSigninState() != 2 || *kLeaderboardBusy != 0) return;
  const uint64_t own = services::GetLocalUserXuid(kStorageState->active_user);
  const uint32_t count = std::min<uint32_t>(services::GetLeaderboardRowCount(), kFriendsRowLimit);
  bool found = false;
  for (uint32_t row = 0; row < count; ++row) {
    // The search does not stop at a match, so if the id occurred twice the later row would be
    // chosen.
    if (services::GetLeaderboardRowXuid(row) == own) {
      *kLeaderboardRow = static_cast<int32_t>(row);
      found = true;
    }
  }
  // A friends list is not replaced by a read around the player, so a missing own row leaves it
  // unchanged.
  if (found || *kLeaderboardFriendsOnly != 0) return;
  services::RequestLeaderboardAroundUser(kLeaderboardView, kLeaderboardPage);
  NoteLeaderboardRequest();
  *kLeaderboardAroundPlayer = 1;
  *kLeaderboardFirstRank = 1;
}

void HandleFilterControl() {
  vdk::guest::Enter<"HandleFilterControl">();
  if (CurrentPageId() != kLeaderboardPageId) return;
  // Tested before the toggle, so a refused press leaves the filter and the shown rows in
  // agreement.
  if (*kLeaderboardBusy != 0 || navigation::ActiveSigninState() != 2) return;
  const uint8_t friends = *kLeaderboardFriendsOnly == 0 ? 1 : 0;
  *kLeaderboardFriendsOnly = friends;
  Sound(navigation::kSoundPage);
  // Either way the list starts again at rank 1: the friends list with up to 101 rows at once, the
  // full list with its first ten.
  if (friends != 0) {
    services::RequestFriendsLeaderboard(kLeaderboardView, 1, kFriendsRowLimit);
  } else {
    services::RequestLeaderboardRead(kLeaderboardView, 1, kLeaderboardPage);
  }
  NoteLeaderboardRequest();
  *kLeaderboardFirstRank = 1;
}

}  // namespace tavo::frontend::menus

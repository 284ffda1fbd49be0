// The front end's pages and its page state: the thirty page records, the words every page
// routine reads (the page shown, the next page, the selected row, the menu mode, the page stack,
// the prompt slots, the confirm and message texts), the slot of each page role and the activation
// words. The page titles and items come from the text id table of the text store
// (ui::GetFrontEndText).
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_kinds_records.h"
#include "placed_globals.h"

namespace tavo::frontend::menus {

// ---- The page records ------------------------------------------------------------------------

inline constexpr uint32_t kPageTextBytes = 50;  // a title or item text with its zero
inline constexpr uint32_t kPageItemCapacity = 10;
inline constexpr uint32_t kPageRowCount = 10;  // the rows a page shows at most
inline constexpr uint32_t kFrontEndPageCount = 30;

// One front-end page. pageId chooses how it is drawn and what its accept action does; the item
// under the cursor is firstVisible + SelectedItem.
struct FrontEndPage {
  vdk::be_u32 material;                                 // +0 the backdrop's material, 0: none
  vdk::be_u32 pageId;                                   // +4 0..27
  vdk::be_u8 title[kPageTextBytes];                     // +8
  vdk::be_u8 items[kPageItemCapacity][kPageTextBytes];  // +58
  vdk::be_u8 rowDisabled[kPageRowCount];                // +558 nonzero: the cursor skips the row
  vdk::be_u8 optionBytes[4];                            // +568 the option pages' values
  vdk::be_u32 reserved0;                                // +572
  vdk::be_u32 reserved1;                                // +576
  vdk::be_u32 visibleRows;                              // +580
  vdk::be_u32 itemCount;                                // +584
  vdk::be_u32 firstVisible;                             // +588 the item shown in row 0
};
VDK_RECORD_SIZE(FrontEndPage, 592);
VDK_RECORD_OFFSET(FrontEndPage, title, 8);
VDK_RECORD_OFFSET(FrontEndPage, items, 58);
VDK_RECORD_OFFSET(FrontEndPage, rowDisabled, 558);
VDK_RECORD_OFFSET(FrontEndPage, optionBytes, 568);
VDK_RECORD_OFFSET(FrontEndPage, reserved0, 572);
VDK_RECORD_OFFSET(FrontEndPage, visibleRows, 580);
VDK_RECORD_OFFSET(FrontEndPage, itemCount, 584);
VDK_RECORD_OFFSET(FrontEndPage, firstVisible, 588);

// Slots 0..29; slot 26 holds no page.
inline constexpr vdk::GuestPtr<FrontEndPage> kFrontEndPages{placed::kFrontEndPageRecords.first};
static_assert(sizeof(FrontEndPage) * kFrontEndPageCount <= placed::kFrontEndPageRecords.size);

// The page ids the pages are built with.
enum FrontEndPageId : uint32_t {
  kNameEntryPageId = 0,
  kSaveListPageId = 1,
  kWorldPageId = 2,
  kTopMenuPageId = 3,
  kOptionsPageId = 4,
  kTextSheetPageId = 5,
  kControllerOptionsPageId = 6,
  kControllerMenuPageId = 7,
  kVolumePageId = 8,
  kSpacedListPageId = 9,
  kUnlockablesMenuPageId = 10,
  kUnlockListPageId = 11,
  kUnlockGridPageId = 12,
  kPicturePageId = 13,
  kSaveSlotsPageId = 14,
  kCodePageId = 15,
  kPauseMenuPageId = 16,
  kSingleLinePageId = 17,
  kLeaderboardPageId = 24,
  kTextSetPageId = 25,
  kCodeLinePageId = 27,
};

// The world pages of the ring are slots 0..8.
inline constexpr uint32_t kWorldPageSlotCount = 9;
inline constexpr uint32_t kRingPageCountAfterBuild = 11;

// MenuMode values of the front end (other values belong to the UI frame's drawing).
enum MenuModeValue : uint32_t {
  kMenuNormal = 0,
  kMenuSlideOut = 2,
  kMenuSlideIn = 3,
  kMenuConfirmBox = 7,
  kMenuMessagePage = 8,
};

// How the front end was opened.
enum FrontEndModeValue : uint32_t {
  kOpenedOnTopMenu = 0,      // by a script, on the top menu
  kOpenedOnPauseMenu = 1,    // by a platform event, on the pause menu
  kOpenedOnNameEntry = 2,    // by a script, on the name-entry page
  kOpenedOnUnlockables = 3,  // by a script, on the unlockables menu
  kOpenedOnCodeLine = 4,     // by a script, on the code-line page
};

// ---- The page state at known addresses ---------------------------------------------------------

// While nonzero the UI frame draws the notice line.
inline constexpr vdk::GuestPtr<vdk::be_u32> kNoticeLineShown{0x82875F18};
inline constexpr vdk::GuestPtr<vdk::be_u32> kFrontEndMode{0x82875F48};
// How many level pages of the ring may be visited (the highest world reached).
inline constexpr vdk::GuestPtr<vdk::be_s32> kUnlockedRingPages{0x82836F64};
// Prompt slot 1, and slots 2..5 (four words in a row). While a slot is 0 its control action works
// and its legend line is drawn; while nonzero the action is refused and its icon drawn.
inline constexpr vdk::GuestPtr<vdk::be_u32> kPromptSlot1{0x8287612C};
inline constexpr vdk::GuestPtr<vdk::be_u32> kPromptSlots2To5{0x82876134};
inline constexpr uint32_t kPromptSlotCount = 6;

// ---- The page state in the placed block ------------------------------------------------------

// The layout of the placed block's first part: the page state, the page-slot words, the
// activation words.
struct FrontEndPageState {
  vdk::be_u32 current_page_slot;  // +0 the page shown now
  vdk::be_u32 next_page_slot;     // +4 where a requested page change goes
  vdk::be_u32 selected_item;      // +8 the selected row, 0 = first
  vdk::be_u32 menu_mode;          // +12 MenuModeValue
  vdk::be_u32 slide_direction;    // +16 1 forward, 0 backward
  vdk::be_u32 page_stack[5];      // +20 the slots of the pages under the current one
  vdk::be_s32 page_stack_depth;   // +40 the top entry's index, -1 empty
  vdk::be_u32 ring_page_count;    // +44 the pages of the ring are slots 0 .. count-1
  vdk::be_u32 prompt_slot_6;      // +48
  vdk::be_u32 confirm_text;       // +52 the confirm box's text (MenuMode 7)
  vdk::be_u32 message_text;       // +56 the message page's text (MenuMode 8)
  vdk::be_u32 confirm_reason;     // +60 0, 1 or 2, read when the answer is yes
  vdk::be_u32 unused_64;          // +64 (the open flag is the engine's word, kUiEnabled below)
  vdk::be_u32 layout_words[2];    // +68 9 and 18 after the build, read by the UI frame
  // The slot of each page role, set by the build.
  vdk::be_u32 unlockables_menu_slot;    // +76
  vdk::be_u32 top_menu_slot;            // +80
  vdk::be_u32 options_slot;             // +84
  vdk::be_u32 save_list_slot;           // +88
  vdk::be_u32 name_entry_slot;          // +92
  vdk::be_u32 name_entry_script_slot;   // +96
  vdk::be_u32 text_sheet_slot;          // +100
  vdk::be_u32 controller_menu_slot;     // +104
  vdk::be_u32 controller_options_slot;  // +108
  vdk::be_u32 volume_slot;              // +112
  vdk::be_u32 spaced_list_slot;         // +116
  vdk::be_u32 unlock_list_slot;         // +120
  vdk::be_u32 unlock_grid_slot;         // +124
  vdk::be_u32 picture_slot;             // +128
  vdk::be_u32 save_slots_slot;          // +132
  vdk::be_u32 code_slot;                // +136
  vdk::be_u32 leaderboard_slot;         // +140
  vdk::be_u32 text_set_slot;            // +144
  vdk::be_u32 pause_menu_slot;          // +148
  vdk::be_u32 single_line_slot;         // +152
  vdk::be_u32 code_line_slot;           // +156
  // The activation words.
  vdk::be_u32 name_entry_saved;      // +160 1 after a save from the name-entry page was confirmed
  vdk::be_u32 unlockables_argument;  // +164 1: Back closes the front end from the unlockables menu
  vdk::be_u8 clock_paused_by_front_end;  // +168 1 while the front end holds the game clock paused
  vdk::Pad<3> pad_169;
  // Data of the game image (the loaded image holds them, tests plant them): where the pause menu
  // and the unlockables menu slide in to, the top menu's horizontal page origin, and the texts of
  // the first level and of the title level.
  vdk::be_f32 menu_slide_target_x;  // +172
  vdk::be_f32 menu_page_origin_x;   // +176
  vdk::be_u32 first_level_name;     // +180
  vdk::be_u32 title_level_name;     // +184
  // The movie subtitles: nonzero while they are shown, and the sprite drawn as the box behind
  // them (0 = none), set by the front end and the level data.
  vdk::be_u32 subtitles_enabled;    // +188
  vdk::be_u32 subtitle_box_sprite;  // +192
};
VDK_RECORD_OFFSET(FrontEndPageState, page_stack_depth, 40);
VDK_RECORD_OFFSET(FrontEndPageState, layout_words, 68);
VDK_RECORD_OFFSET(FrontEndPageState, unlockables_menu_slot, 76);
VDK_RECORD_OFFSET(FrontEndPageState, code_line_slot, 156);
VDK_RECORD_OFFSET(FrontEndPageState, unlockables_argument, 164);
VDK_RECORD_OFFSET(FrontEndPageState, clock_paused_by_front_end, 168);
VDK_RECORD_OFFSET(FrontEndPageState, subtitles_enabled, 188);
VDK_RECORD_SIZE(FrontEndPageState, 196);
// The block's first 0x800 bytes; the progress, option and material words follow in the rest.
inline constexpr uint32_t kFrontEndPageStateBytes = 0x800;
static_assert(sizeof(FrontEndPageState) <= kFrontEndPageStateBytes);
static_assert(kFrontEndPageStateBytes <= placed::kFrontEndPageGlobals.size);

inline constexpr uint32_t kFrontEndPageStateBase = placed::kFrontEndPageGlobals.first;
inline constexpr vdk::GuestPtr<FrontEndPageState> kFrontEndPageState{kFrontEndPageStateBase};

// A field `offset` bytes past the base of one part of the page block.
template <typename T>
inline constexpr vdk::GuestPtr<T> FrontEndBlockField(uint32_t base, size_t offset) {
  return vdk::GuestPtr<T>{base + static_cast<uint32_t>(offset)};
}

#define TAVO_PAGE_STATE_WORD(name, field, type) \
  inline constexpr auto name =                  \
      FrontEndBlockField<type>(kFrontEndPageStateBase, offsetof(FrontEndPageState, field))

TAVO_PAGE_STATE_WORD(kCurrentPageSlot, current_page_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kNextPageSlot, next_page_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kSelectedItem, selected_item, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kMenuMode, menu_mode, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kSlideDirection, slide_direction, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kPageStack, page_stack, vdk::be_u32);  // five words
TAVO_PAGE_STATE_WORD(kPageStackDepth, page_stack_depth, vdk::be_s32);
TAVO_PAGE_STATE_WORD(kRingPageCount, ring_page_count, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kPromptSlot6, prompt_slot_6, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kConfirmText, confirm_text, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kMessageText, message_text, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kConfirmReason, confirm_reason, vdk::be_u32);
// UiEnabled, the front end's open flag: the engine's front-end screen flag (0x82875F2C), which the
// overlay pass reads to draw the pages and run the UI frame, and which stops every object's step
// while it is set.
inline constexpr auto kUiEnabled = engine::objects::kObjectStepsSuspended;
TAVO_PAGE_STATE_WORD(kFrontEndLayoutWords, layout_words, vdk::be_u32);  // two words
TAVO_PAGE_STATE_WORD(kUnlockablesMenuSlot, unlockables_menu_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kTopMenuSlot, top_menu_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kOptionsSlot, options_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kSaveListSlot, save_list_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kNameEntrySlot, name_entry_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kNameEntryScriptSlot, name_entry_script_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kTextSheetSlot, text_sheet_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kControllerMenuSlot, controller_menu_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kControllerOptionsSlot, controller_options_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kVolumeSlot, volume_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kSpacedListSlot, spaced_list_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kUnlockListSlot, unlock_list_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kUnlockGridSlot, unlock_grid_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kPictureSlot, picture_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kSaveSlotsSlot, save_slots_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kCodeSlot, code_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kLeaderboardSlot, leaderboard_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kTextSetSlot, text_set_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kPauseMenuSlot, pause_menu_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kSingleLineSlot, single_line_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kCodeLineSlot, code_line_slot, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kNameEntrySaved, name_entry_saved, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kUnlockablesArgument, unlockables_argument, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kClockPausedByFrontEnd, clock_paused_by_front_end, vdk::be_u8);
TAVO_PAGE_STATE_WORD(kMenuSlideTargetX, menu_slide_target_x, vdk::be_f32);
TAVO_PAGE_STATE_WORD(kMenuPageOriginX, menu_page_origin_x, vdk::be_f32);
TAVO_PAGE_STATE_WORD(kFirstLevelName, first_level_name, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kTitleLevelName, title_level_name, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kSubtitlesEnabled, subtitles_enabled, vdk::be_u32);
TAVO_PAGE_STATE_WORD(kSubtitleBoxSprite, subtitle_box_sprite, vdk::be_u32);

#undef TAVO_PAGE_STATE_WORD

// Prompt slot n (1..6): slot 1 and slots 2..5 lie at the image's words, slot 6 in the placed
// block. Any other n answers slot 6's word (callers pass literal slots).
inline constexpr vdk::GuestPtr<vdk::be_u32> PromptSlot(uint32_t n) {
  if (n == 1) return kPromptSlot1;
  if (n >= 2 && n <= 5) return vdk::GuestPtr<vdk::be_u32>{kPromptSlots2To5.address() + 4 * (n - 2)};
  return kPromptSlot6;
}

// The page in slot `slot`, and the page shown now.
// A slot past the table answers slot 26, which holds no page.
inline constexpr uint32_t kEmptyPageSlot = 26;
inline vdk::GuestPtr<FrontEndPage> PageAt(uint32_t slot) {
  return kFrontEndPages + (slot < kFrontEndPageCount ? slot : kEmptyPageSlot);
}
inline vdk::GuestPtr<FrontEndPage> CurrentPage() {
  return PageAt(*kCurrentPageSlot);
}

}  // namespace tavo::frontend::menus

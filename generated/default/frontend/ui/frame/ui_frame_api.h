// The UI frame: the one routine that steps and draws the front end each frame, the current page's
// dispatch by page id, the common backdrop, and the page draw routines the dispatch calls (each
// page's owner defines its routine; none takes arguments or returns anything).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::frontend::ui {

// Steps the menu (input, highlight, animation) and draws the current page and the standard menu
// elements on the view (a TextViewRecord). Called by the world update while the front end is open.
// also: DrawFrontEndPages
inline constexpr vdk::guest::Entry<0x821396A8, void(uint32_t view)> kRunUiFrame;
void RunUiFrame(uint32_t view);

// Draws the page at the current page slot by its page id; ids without a routine of their own (and
// every id above 27) draw the default list page.
void DrawCurrentPage();
// The front end's backdrop material over the current view, with the device's alpha-test reference
// at 0 (under the page) or 128 (over it).
void DrawBackdropUnder();
void DrawBackdropOver();
// One screen sprite of a rectangle and texture rectangle of the image's constants (a
// UiSpriteRect record at rect) on the current text view.
void DrawUiSprite(uint32_t rect, uint32_t material);

// ---- The page draw routines, by page id

void DrawNameEntryPage();    // 0
void DrawSavedGamesPage();   // 1
void DrawRingLevelPage();    // 2
void DrawTopMenuPage();      // 3
void DrawTextSheetPage();    // 5
void DrawChoiceListPage();   // 6
void DrawSoundVolumePage();  // 8
void DrawSpacedListPage();   // 9
void DrawUnlockListPage();   // 11
void DrawUnlockGridPage();   // 12
void DrawPicturePage();      // 13
void DrawSaveSlotPage();     // 14
void DrawCodePage();         // 15
void DrawFirstItemPage();    // 17, 18, 19, 21, 22
void DrawItemChoicePage();   // 20, 23
void DrawLeaderboardPage();  // 24
void DrawTextSetPage();      // 25
void DrawCodeLinePage();     // 27
void DrawMenuListPage();     // 4, 7, 10, 16 and every other id

// ---- Elements the frame draws over an ordinary page (the message box and message page in menu
// modes 7 and 8), and the list pages' prompt line

void DrawMessageBox();
void DrawMessagePage();
void DrawLastRowPromptLine();

// ---- The menu transitions and decorations (menu modes 2 to 6)

void StepPageSlideOut();
void StepPageSlideIn();
void ResetPageMarker();
void StepMarkerGrowth();
void StartMenuShake();
void StepMenuShake();
void DrawPageMarker();
void DrawMenuDecorations();
void DrawModeSixPanel();

// ---- The title box and the prompt icons

// The current page's title in its frame, centred on box_centre (box units), sliding with the
// title offset, and the page's picture at the frame's right end.
void DrawPageTitleBox(int32_t box_centre);
void DrawPromptIconsA();
void DrawPromptIconsB();

// ---- The leaderboard page's read

// True while a leaderboard read the front end requested is outstanding (the page has not yet
// seen it finish).
bool IsLeaderboardReadPending();

// ---- The backdrops drawn before a page that does not sit on the common backdrop

void DrawTextSheetBackdrop();      // page 5's picture
void DrawLeaderboardBackdrop();    // page 24's picture
void DrawTextSetBackdrop();        // page 25's picture (one of a pair)
void DrawPicturePageBackground();  // page 13

}  // namespace tavo::frontend::ui

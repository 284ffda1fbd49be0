// The in-game debug menu: a stack of text menus drawn over view 4 while it is visible, navigated
// with the controller. Included by scene_driver_api.h.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "render/scene_driver/debug_menu/debug_menu_records.h"

namespace tavo::render::scene_driver::debug_menu {

// ---- The model: the menu levels, the marks and the cursor --------------------------------------

// Level 0 becomes the current level with the title (cut to 51 characters), the table and the
// handler; the cursor is unset, the lead marks cleared, the value items inactive.
void OpenRootMenu(uint32_t title, uint32_t table, uint32_t handler);
// Pushes a level (with ten open, the deepest keeps its title and handler and the table is shown
// in it); the parent's cursor is saved.
void OpenSubMenu(uint32_t title, uint32_t table, uint32_t handler);
// Pops a level, back to the parent's table and saved cursor; nothing at the root.
void CloseSubMenu();
vdk::GuestPtr<DebugMenuLevel> GetCurrentMenuLevel();
void SetAllLeadMarks(uint8_t flag);
void SetEntryCheckMark(int32_t key, uint8_t on);
uint32_t IsEntryChecked(int32_t key);
void SetCursorPageRow(uint32_t index);
void PlaceCursorOnFirstEntry();
int32_t SettleCursorFromPageRow(int32_t wrap);
void ClearMenuValueItems();
void SetMenuValueItem(uint8_t index, vdk::GuestPtr<DebugMenuValueSource> source);
uint8_t IsMenuValueItemActive(int32_t index);
int32_t GetMenuValueItemValue(int32_t index);

// The key of entry index of the table; kEndKey past its terminator (or past kMaxMenuEntries).
uint32_t MenuEntryKey(uint32_t table, int32_t index);
// Entries before the terminator, at most kMaxMenuEntries.
int32_t MenuEntryCount(uint32_t table);

// ---- Input and the frame step ------------------------------------------------------------------

// The logical controls the menu reads: slot n is record n of the input layer's control table
// (the front end reads the same records by number; slot 42 shows or hides the menu there).
inline constexpr uint32_t kSelectSlot = 43;
inline constexpr uint32_t kPreviousEntrySlot = 44;
inline constexpr uint32_t kNextEntrySlot = 45;
inline constexpr uint32_t kPreviousPageSlot = 46;
inline constexpr uint32_t kNextPageSlot = 47;
inline constexpr uint32_t kBackSlot = 54;
inline constexpr uint32_t kIncreaseSlot = 55;
inline constexpr uint32_t kDecreaseSlot = 56;
// A held control repeats on every frame its state is above this.
inline constexpr int32_t kRepeatAfterFrames = 15;

// One step: navigation, then the value under the cursor when nothing was chosen, then the
// current level's handler with the key (0 when none); returns the key.
int32_t RunMenuFrame();
int32_t StepMenuNavigation();
void AdjustMenuValue();
void ApplyMenuValueChange(int32_t key);

// ---- The font and text drawing -----------------------------------------------------------------

void BuildDebugFontGlyphTable();
void DrawDebugText(float x, float y, uint32_t text);
void DrawDebugMenuTitle(uint32_t text, uint32_t view, float y);
void DrawDebugMenuFrame(float x, float y, int32_t lines, int32_t columns, uint32_t view);
void DrawDebugMenuEntry(float x, float y, int32_t index, int32_t width);

// ---- The overlay driver ------------------------------------------------------------------------

// Once after the renderer has started: the font material and texture (by name), the glyph
// table, the root menu; the menu starts hidden.
void InitDebugMenu(uint32_t font_texture_name);
void SetDebugMenuVisible(uint8_t flag);
uint8_t IsDebugMenuVisible();
// The menu is visible while the screen overlay byte (kScreenOverlayFlag) is set.
// One frame of the visible menu over the view: input, layout in columns, frame, title, lines.
// The frame code's overlay pass runs it over view 4 while the menu is visible (also
// DrawFullScreenTint).
inline constexpr vdk::guest::Entry<0x82283A30, void(uint32_t view)> kRunDebugMenuOverlay;
void RunDebugMenuOverlay(uint32_t view);

// ---- The pages ---------------------------------------------------------------------------------

// Writes the page tables and texts into their place once; later calls keep the check marks.
void WriteDebugMenuPages();
void OpenDebugRootMenu();
void RootMenuHandler(int32_t key);
void ModeMenuHandler(int32_t key);
void FlagMenuHandler(int32_t key);
void LevelMenuHandler(int32_t key);
void SelectorMenuHandler(int32_t key);
void NullMenuHandler(int32_t key);
// Marks 47..51 show bits 0..4 of the render context's flag word past its state (+0x5A6E4).
void RefreshRenderFlagMarks();
void BuildLevelMenuTable();
void EmptyDebugRoutine();
uint32_t GetMenuRecordSecondWord(uint32_t record);

}  // namespace tavo::render::scene_driver::debug_menu

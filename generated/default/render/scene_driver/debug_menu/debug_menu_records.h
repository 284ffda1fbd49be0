// The debug menu's records and globals: entry tables, the stack of menu levels with their value
// items, the cursor, the font's drawing state, the switches the pages set, and the page tables.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "placed_globals.h"

namespace tavo::render::scene_driver::debug_menu {

// ---- Entries and levels -----------------------------------------------------------------------

inline constexpr uint32_t kEntryTextBytes = 32;
inline constexpr uint32_t kLabelKey = 0;  // shown, never selectable
inline constexpr uint32_t kEndKey = 255;  // ends the table, not shown
inline constexpr char kBlankMark = ' ';
inline constexpr char kCursorMark = '>';
inline constexpr char kCheckMark = '^';

// One line of an entry table: its text begins with the lead (cursor) mark and ends with the
// check mark, the words between them.
struct DebugMenuEntry {
  char text[kEntryTextBytes];
  vdk::be_u32 key;
};
VDK_RECORD_SIZE(DebugMenuEntry, 36);
VDK_RECORD_OFFSET(DebugMenuEntry, key, 32);

// An editable integer of the entry with the same index in the level's table.
struct DebugMenuValueItem {
  vdk::be_u32 value;  // the s32 it edits
  vdk::be_s32 step;
  vdk::be_s32 minimum;
  vdk::be_s32 maximum;
  vdk::be_u8 active;  // 1: the entry has a value item
  vdk::Pad<3> unused_17;
};
VDK_RECORD_SIZE(DebugMenuValueItem, 20);
VDK_RECORD_OFFSET(DebugMenuValueItem, active, 16);

// The four words SetMenuValueItem copies.
struct DebugMenuValueSource {
  vdk::be_u32 value;
  vdk::be_s32 step;
  vdk::be_s32 minimum;
  vdk::be_s32 maximum;
};
VDK_RECORD_SIZE(DebugMenuValueSource, 16);

inline constexpr uint32_t kTitleBytes = 52;  // at most 51 characters
inline constexpr uint32_t kValueItemCount = 100;
// No table the menu shows is longer: walks of a table stop here as at its terminator.
inline constexpr int32_t kMaxMenuEntries = 100;

struct DebugMenuLevel {
  char title[kTitleBytes];
  vdk::be_u32 table;         // DebugMenuEntry array
  vdk::be_u16 saved_cursor;  // the cursor while a deeper level is open
  vdk::Pad<2> unused_58;
  vdk::be_u32 handler;  // called every frame with the key chosen on the level (0: none)
  DebugMenuValueItem items[kValueItemCount];
};
VDK_RECORD_SIZE(DebugMenuLevel, 2064);
VDK_RECORD_OFFSET(DebugMenuLevel, table, 52);
VDK_RECORD_OFFSET(DebugMenuLevel, saved_cursor, 56);
VDK_RECORD_OFFSET(DebugMenuLevel, handler, 60);
VDK_RECORD_OFFSET(DebugMenuLevel, items, 64);

inline constexpr uint32_t kLevelCount = 10;  // level 0 is the root
inline constexpr uint32_t kEntriesPerPage = 20;
inline constexpr uint32_t kLevelTableEntries = 100;
inline constexpr uint32_t kMaxLevelLines = kLevelTableEntries - 1;

// ---- Globals ------------------------------------------------------------------------------------

// The menu's globals in one block. The level stack (10 levels of 2064 bytes) and the level list
// (100 entries) are heap blocks made on first use, their addresses kept here.
struct DebugMenuGlobals {
  vdk::be_u8 depth;       // index of the current level, 0..9
  vdk::be_u8 page_count;  // columns the current table is shown in
  vdk::be_u8 unused_2;  // the visibility is the screen overlay byte (kScreenOverlayFlag)
  vdk::be_u8 tables_written;  // the page tables and texts are in place
  vdk::be_u32 current_table;  // the table shown and navigated
  vdk::be_s32 cursor;         // entry under the cursor, -1: none yet
  vdk::be_s32 cursor_page;    // 1-based
  vdk::be_s32 cursor_row;     // 1-based, within the page
  vdk::be_u32 levels;         // DebugMenuLevel[kLevelCount]
  vdk::be_u32 level_table;    // DebugMenuEntry[kLevelTableEntries]
  // The font and the per-frame drawing metrics.
  vdk::be_u32 font_material;
  vdk::be_u32 font_texture;
  vdk::be_u32 view;  // the RenderView being drawn into
  vdk::be_f32 advance_x;
  vdk::be_f32 advance_y;
  // What the pages switch.
  vdk::be_s32 root_value;     // root value item 4: 1..16
  vdk::be_s32 sound_percent;  // root value item 5: 0..100, handed to the sound engine
  vdk::be_s32 root_switch5;
  vdk::be_u8 root_switch8;
  vdk::be_u8 level_switch;
  vdk::be_u8 flag_bits;  // bits 0..2
  vdk::be_u8 mode;       // 0 off, 1..5
  vdk::be_u8 selector;   // 0 off, 1..4
  vdk::Pad<63> unused_65;
};
VDK_RECORD_SIZE(DebugMenuGlobals, 128);
VDK_RECORD_OFFSET(DebugMenuGlobals, current_table, 4);
VDK_RECORD_OFFSET(DebugMenuGlobals, levels, 20);
VDK_RECORD_OFFSET(DebugMenuGlobals, root_value, 48);
VDK_RECORD_OFFSET(DebugMenuGlobals, root_switch8, 60);
inline constexpr vdk::GuestPtr<DebugMenuGlobals> kDebugMenu{placed::kDebugMenuGlobals.first};
static_assert(sizeof(DebugMenuGlobals) <= placed::kDebugMenuGlobals.size);

// Character code to glyph cell: (column << 4) | row in the font texture's grid.
inline constexpr uint32_t kGlyphCount = 256;
inline constexpr uint32_t kNoGlyph = 0xFF;
inline constexpr vdk::GuestPtr<vdk::be_u32> kDebugFontGlyphTable{placed::kDebugFontGlyphTable.first};
static_assert(kGlyphCount * 4 <= placed::kDebugFontGlyphTable.size);

// ---- The page tables and texts ------------------------------------------------------------------

inline constexpr uint32_t kRootEntries = 13;
inline constexpr uint32_t kModeEntries = 6;
inline constexpr uint32_t kFlagEntries = 5;
inline constexpr uint32_t kSelectorEntries = 5;
inline constexpr uint32_t kSpareEntries = 6;
inline constexpr uint32_t kPageTitleBytes = 16;

struct DebugMenuPageData {
  DebugMenuEntry root[kRootEntries];
  DebugMenuEntry mode[kModeEntries];
  DebugMenuEntry flags[kFlagEntries];
  DebugMenuEntry selector[kSelectorEntries];
  DebugMenuEntry spare[kSpareEntries];
  char root_title[kPageTitleBytes];
  char mode_title[kPageTitleBytes];
  char flag_title[kPageTitleBytes];
  char level_title[kPageTitleBytes];
  char selector_title[kPageTitleBytes];
  char spare_title[kPageTitleBytes];
  char level_line_format[8];  // the lead mark, the level name, the check mark
  char value_format[8];       // an s32 value as text
};
inline constexpr vdk::GuestPtr<DebugMenuPageData> kDebugMenuPages{placed::kDebugMenuPageData.first};
static_assert(sizeof(DebugMenuPageData) <= placed::kDebugMenuPageData.size);

// Root-table indexes of the value lines.
inline constexpr uint8_t kRootValueItem = 4;
inline constexpr uint8_t kSoundValueItem = 5;
// The key of the sound value line: its value goes to the sound engine.
inline constexpr int32_t kSoundValueKey = 17;
// Keys of the render flag marks: 47 + bit, bits 0..4.
inline constexpr int32_t kRenderFlagMarkKey = 47;
inline constexpr int32_t kRenderFlagMarkCount = 5;

// A colour of four floats as the material takes it.
struct DebugMenuColour {
  vdk::be_f32 components[4];
};
VDK_RECORD_SIZE(DebugMenuColour, 16);

// ---- The font's constants (chosen with the font texture) ---------------------------------------

inline constexpr float kGlyphCellWidth = 8.0f;  // texels
inline constexpr float kGlyphCellHeight = 8.0f;
inline constexpr float kFontTextureWidth = 128.0f;
inline constexpr float kFontTextureHeight = 128.0f;
inline constexpr float kFontFrameBorder = 8.0f;
inline constexpr uint32_t kNoGlyphColumn = 15;
inline constexpr float kColourFull = 1.0f;
inline constexpr float kCentreFactor = 0.5f;
inline constexpr float kSpanFactor = 2.0f;
inline constexpr float kTextureEdge = 0.0f;
inline constexpr float kCursorTint = 0.25f;
// The render alpha while the menu is drawn, on the setter's 0..255 scale.
inline constexpr double kDebugMenuAlpha = 255.0;
// The nominal screen the layout scales by whole factors.
inline constexpr uint32_t kNominalWidth = 640;
inline constexpr uint32_t kNominalHeight = 480;

// ---- The pages' handlers, at addresses of our own (the image stores none for them) -------------

inline constexpr vdk::own::Block kDebugMenuHandlers = vdk::own::kDebugMenuHandlers;
using MenuHandler = void(int32_t key);
inline constexpr vdk::guest::Entry<kDebugMenuHandlers.Address(0), MenuHandler> kRootMenuHandler;
inline constexpr vdk::guest::Entry<kDebugMenuHandlers.Address(1), MenuHandler> kModeMenuHandler;
inline constexpr vdk::guest::Entry<kDebugMenuHandlers.Address(2), MenuHandler> kFlagMenuHandler;
inline constexpr vdk::guest::Entry<kDebugMenuHandlers.Address(3), MenuHandler> kLevelMenuHandler;
inline constexpr vdk::guest::Entry<kDebugMenuHandlers.Address(4), MenuHandler>
    kSelectorMenuHandler;
inline constexpr vdk::guest::Entry<kDebugMenuHandlers.Address(5), MenuHandler> kNullMenuHandler;

}  // namespace tavo::render::scene_driver::debug_menu

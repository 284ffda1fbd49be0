// The menu pages' globals (the name-entry keyboard the front end types into and moves over, the
// save-slot thumbnails the front end's loader shares, the score code's text) and the constants of
// the game image the pages read: layout positions, sprite rectangles and the format strings. All
// live in the pages' placed block; the loaded image holds the constants (the values chosen for them
// are in tests/game/frontend_ui_pages_constants.h, which the tests plant).
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "frontend/ui/toolkit/ui_toolkit_records.h"
#include "placed_globals.h"

namespace tavo::frontend::ui {

// ---- The name-entry keyboard (also the unlock grid's selection)

inline constexpr uint32_t kNameBufferBytes = 10;

struct NameEntryKeyboard {
  vdk::be_u8 name_buffer[kNameBufferBytes];  // +0 the name typed so far, zero-terminated
  vdk::Pad<2> pad_10;
  vdk::be_s32 name_cursor;   // +12 where the next character goes, 0 .. capacity - 1
  vdk::be_s32 key_column;    // +16 column of the selected key
  vdk::be_s32 key_row;       // +20 row of the selection; key_rows - 1 is the confirm row
  vdk::be_s32 key_columns;   // +24 keys per grid row
  vdk::be_s32 key_rows;      // +28 the key rows plus the confirm row
  vdk::be_u8 name_capacity;  // +32 the longest name in characters
  vdk::Pad<3> pad_33;
};
VDK_RECORD_SIZE(NameEntryKeyboard, 36);
VDK_RECORD_OFFSET(NameEntryKeyboard, name_cursor, 12);
VDK_RECORD_OFFSET(NameEntryKeyboard, key_rows, 28);
VDK_RECORD_OFFSET(NameEntryKeyboard, name_capacity, 32);

// ---- The save-slot thumbnails

// The save content path a slot step copies (the save-slot entry's path field, 260 bytes).
inline constexpr uint32_t kShownSlotNameBytes = 260;

struct ShownSlotRecord {
  vdk::be_f32 fade;                      // +0 set by the select services and the loader
  vdk::be_s32 word_4;                    // +4 cleared by the loader
  vdk::be_s32 started;                   // +8 1 once a select service started a load
  vdk::be_u8 name[kShownSlotNameBytes];  // +12 the shown entry's content path
  vdk::be_s32 shown_index;               // +272 the list index on show
  vdk::be_s32 word_after;                // +276 set to 1 by the loader
};
VDK_RECORD_SIZE(ShownSlotRecord, 280);
VDK_RECORD_OFFSET(ShownSlotRecord, name, 12);
VDK_RECORD_OFFSET(ShownSlotRecord, shown_index, 272);

struct SaveThumbnailState {
  vdk::be_u32 current_texture;  // +0 the thumbnail on show (a material handle); 0 = none
  vdk::be_u32 next_texture;     // +4 the other one; the loader exchanges the two
  vdk::be_s32 busy;             // +8 1 while a load a select service started runs
  vdk::be_s32 transition;       // +12 set with busy; consumed by the loader
  vdk::be_s32 initialised;      // +16 the loader's flag; ReleaseSaveThumbnails clears it
  vdk::be_s32 spare_flag;       // +20 cleared by the loader when it starts
  vdk::be_s32 ready;            // +24 non-zero: the page may show the current texture
  vdk::be_s32 read_ok;          // +28 1 when the last read delivered image data
  ShownSlotRecord shown;        // +32
};
VDK_RECORD_SIZE(SaveThumbnailState, 312);
VDK_RECORD_OFFSET(SaveThumbnailState, read_ok, 28);
VDK_RECORD_OFFSET(SaveThumbnailState, shown, 32);

// ---- The score code's text (the code pages rebuild it every frame)

inline constexpr uint32_t kCodeTextBytes = 32;

// ---- Constants of the game image

struct PagePoint {
  vdk::be_f32 x;
  vdk::be_f32 y;
};
VDK_RECORD_SIZE(PagePoint, 8);

// Sprites are the toolkit's UiSpriteRect (a rectangle in screen units and a texture rectangle).
using PageSprite = UiSpriteRect;

struct VolumePageConstants {
  vdk::be_f32 bar_offset;      // +0 the bars' left from slideX
  vdk::be_f32 bar_y[3];        // +4 one a volume row
  vdk::be_f32 segment_pitch;   // +16
  vdk::be_f32 segment_width;   // +20
  vdk::be_f32 segment_height;  // +24
  vdk::be_f32 choice_scale;    // +28 the choice pair's x = slideX * scale + offset (fused)
  vdk::be_f32 choice_offset;   // +32
  vdk::be_f32 choice_y;        // +36
};
VDK_RECORD_SIZE(VolumePageConstants, 40);

struct NameEntryConstants {
  vdk::be_f32 frame_left_offset;   // +0 the frame's left = slideX - this
  vdk::be_f32 frame_top;           // +4
  vdk::be_f32 frame_right_offset;  // +8 the frame's right = slideX + this
  vdk::be_f32 frame_bottom;        // +12
  vdk::be_f32 prompt_y;            // +16 the prompt's and the typed name's y
  vdk::be_f32 name_pitch;          // +20 one typed character's cell
  vdk::be_f32 column_pitch;        // +24 one key column (before the position scale)
  vdk::be_f32 confirm_x;           // +28 the confirm row's x (not moved by the slide)
};
VDK_RECORD_SIZE(NameEntryConstants, 32);

struct SaveSlotConstants {
  PageSprite side_sprites[2];   // +0
  PageSprite thumbnail;         // +64
  PagePoint empty_text;         // +96 entry 79 (the shown index is the item count)
  PagePoint no_thumbnail_text;  // +104 entry 93
  PagePoint slot_line;          // +112
};
VDK_RECORD_SIZE(SaveSlotConstants, 120);

struct SavedListConstants {
  vdk::be_f32 rect_left_offset;   // +0 the selection rectangle's left = slideX - this
  vdk::be_f32 rect_right_offset;  // +4 its right = slideX + this
};
VDK_RECORD_SIZE(SavedListConstants, 8);

struct UnlockGridConstants {
  PagePoint origin;     // +0 the first cell's top left
  PagePoint pitch;      // +8 from one cell to the next across and down
  PagePoint cell_size;  // +16
  PagePoint tile_size;  // +24 one cell's tile in the picture sheet (texture units)
  PagePoint caption;    // +32
};
VDK_RECORD_SIZE(UnlockGridConstants, 40);

inline constexpr uint32_t kTextSheetLineCount = 11;
inline constexpr uint32_t kTextSetLineCount = 4;

struct TextSheetConstants {
  PagePoint sheet_title;                          // +0 page 5
  vdk::be_f32 sheet_line_x;                       // +8
  vdk::be_f32 sheet_line_y[kTextSheetLineCount];  // +12
  PagePoint set_title;                            // +56 page 25
  PagePoint set_lines[kTextSetLineCount];         // +64 shared by both sets
  PagePoint set_hint;                             // +96
  vdk::be_f32 shadow_offset;                      // +104 both axes of DrawUiTextBlackShadow
  vdk::Pad<4> pad_108;
};
VDK_RECORD_SIZE(TextSheetConstants, 112);
VDK_RECORD_OFFSET(TextSheetConstants, set_title, 56);
VDK_RECORD_OFFSET(TextSheetConstants, shadow_offset, 104);

inline constexpr uint32_t kPictureFramePieces = 7;

struct PicturePageConstants {
  PageSprite background;                  // +0
  PageSprite picture;                     // +32
  PageSprite frame[kPictureFramePieces];  // +64
  vdk::be_f32 frame_alpha;                // +288 the alpha of frame pieces 2, 3 and 4
  vdk::Pad<4> pad_292;
  PagePoint hint;     // +296
  PagePoint caption;  // +304
  PagePoint number;   // +312
};
VDK_RECORD_SIZE(PicturePageConstants, 320);
VDK_RECORD_OFFSET(PicturePageConstants, frame_alpha, 288);

struct CodePageConstants {
  PagePoint label;         // +0 page 15's label
  vdk::be_f32 box_left;    // +8
  vdk::be_f32 box_right;   // +12
  vdk::be_f32 box_top;     // +16
  vdk::be_f32 box_bottom;  // +20
  PagePoint code;          // +24 the code inside the box
  PagePoint line;          // +32 page 27's line
};
VDK_RECORD_SIZE(CodePageConstants, 40);

inline constexpr uint32_t kTotalDigitFields = 6;
inline constexpr uint32_t kCountDigitFields = 2;

struct ScoreStatusConstants {
  PagePoint total_label;                      // +0
  PagePoint total_digits[kTotalDigitFields];  // +8
  PagePoint count_label;                      // +56
  PagePoint count_digits[kCountDigitFields];  // +64
  vdk::be_f32 legend_x;                       // +80
  vdk::be_f32 legend_first_y[2];              // +84 the first line under a page, else alone
  vdk::be_f32 legend_y[3];                    // +92 the second, third and fourth lines
  PagePoint notice;                           // +104 the notice line's left end
  vdk::be_f32 notice_restart;                 // +112 where the notice re-enters
  vdk::Pad<4> pad_116;
};
VDK_RECORD_SIZE(ScoreStatusConstants, 120);
VDK_RECORD_OFFSET(ScoreStatusConstants, legend_x, 80);
VDK_RECORD_OFFSET(ScoreStatusConstants, notice, 104);

// The format strings (C library formats), each in a field of its own.
inline constexpr uint32_t kPageFormatBytes = 32;
using PageFormat = vdk::be_u8[kPageFormatBytes];

struct UiPageFormats {
  PageFormat name_prompt;          // +0 the prompt text
  PageFormat name_highlighted;     // +32 one character, highlighted
  PageFormat name_normal;          // +64 one character
  PageFormat name_cursor;          // +96 the cursor cell
  PageFormat name_placeholder;     // +128 an empty cell
  PageFormat confirm_normal;       // +160 the confirm label
  PageFormat confirm_highlighted;  // +192
  PageFormat slot_line;            // +224 label, display text, number, count
  PageFormat saved_first_line;     // +256 name, date
  PageFormat saved_no_value;       // +288 label 65, label 66
  PageFormat saved_value;          // +320 label 65, value A, label 66, value B
  PageFormat unlock_caption;       // +352 a caption
  PageFormat sheet_title;          // +384 both text pages' titles
  PageFormat sheet_line;           // +416 page 5's lines
  PageFormat set_line;             // +448 page 25's lines
  PageFormat hint;                 // +480 the hint of pages 25 and 13
  PageFormat picture_caption;      // +512
  PageFormat picture_number;       // +544 the picture's number
  PageFormat code;                 // +576 page 15's code
  PageFormat code_line;            // +608 page 27: two labels and the code
  PageFormat digit;                // +640 200 and a digit field
  PageFormat legend;               // +672 a legend line
};
VDK_RECORD_SIZE(UiPageFormats, 704);

struct UiPageConstants {
  VolumePageConstants volume;     // +0
  NameEntryConstants name_entry;  // +40
  SaveSlotConstants save_slot;    // +72
  SavedListConstants saved_list;  // +192
  UnlockGridConstants grid;       // +200
  TextSheetConstants text_sheet;  // +240
  PicturePageConstants picture;   // +352
  CodePageConstants code;         // +672
  ScoreStatusConstants score;     // +712
  UiPageFormats formats;          // +832
};
VDK_RECORD_OFFSET(UiPageConstants, name_entry, 40);
VDK_RECORD_OFFSET(UiPageConstants, save_slot, 72);
VDK_RECORD_OFFSET(UiPageConstants, grid, 200);
VDK_RECORD_OFFSET(UiPageConstants, picture, 352);
VDK_RECORD_OFFSET(UiPageConstants, score, 712);
VDK_RECORD_OFFSET(UiPageConstants, formats, 832);
VDK_RECORD_SIZE(UiPageConstants, 1536);

// ---- The placed block: the globals first, the constants of the game image from +0x800

struct UiPageGlobals {
  NameEntryKeyboard keyboard;  // +0
  vdk::Pad<12> pad_36;
  SaveThumbnailState thumbnails;  // +48
  vdk::Pad<8> pad_360;
  vdk::be_u8 code_text[kCodeTextBytes];  // +368
};
VDK_RECORD_OFFSET(UiPageGlobals, thumbnails, 48);
VDK_RECORD_OFFSET(UiPageGlobals, code_text, 368);
VDK_RECORD_SIZE(UiPageGlobals, 400);

inline constexpr uint32_t kUiPageBase = placed::kUiPageGlobals.first;
inline constexpr uint32_t kUiPageConstantsOffset = 0x800;
static_assert(sizeof(UiPageGlobals) <= kUiPageConstantsOffset);
static_assert(placed::kUiPageGlobals.Holds(kUiPageBase + kUiPageConstantsOffset,
                                           sizeof(UiPageConstants)));

inline constexpr vdk::GuestPtr<UiPageGlobals> kUiPages{kUiPageBase};
inline constexpr vdk::GuestPtr<UiPageConstants> kUiPageConstants{kUiPageBase +
                                                                 kUiPageConstantsOffset};

template <typename T>
inline constexpr vdk::GuestPtr<T> UiPageField(size_t offset) {
  return vdk::GuestPtr<T>{kUiPageBase + static_cast<uint32_t>(offset)};
}

// The keyboard's words one by one, for the front end's handlers.
inline constexpr vdk::GuestPtr<NameEntryKeyboard> kNameEntryKeyboard{kUiPageBase};
inline constexpr uint32_t kNameBuffer = kUiPageBase + offsetof(NameEntryKeyboard, name_buffer);
inline constexpr auto kNameCursor =
    UiPageField<vdk::be_s32>(offsetof(NameEntryKeyboard, name_cursor));
inline constexpr auto kKeyColumn =
    UiPageField<vdk::be_s32>(offsetof(NameEntryKeyboard, key_column));
inline constexpr auto kKeyRow = UiPageField<vdk::be_s32>(offsetof(NameEntryKeyboard, key_row));
inline constexpr auto kKeyColumns =
    UiPageField<vdk::be_s32>(offsetof(NameEntryKeyboard, key_columns));
inline constexpr auto kKeyRows = UiPageField<vdk::be_s32>(offsetof(NameEntryKeyboard, key_rows));
inline constexpr auto kNameCapacity =
    UiPageField<vdk::be_u8>(offsetof(NameEntryKeyboard, name_capacity));

inline constexpr auto kSaveThumbnails =
    UiPageField<SaveThumbnailState>(offsetof(UiPageGlobals, thumbnails));
inline constexpr uint32_t kCodeTextBuffer = kUiPageBase + offsetof(UiPageGlobals, code_text);

}  // namespace tavo::frontend::ui

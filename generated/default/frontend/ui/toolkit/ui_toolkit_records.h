// The UI toolkit's placed block: the sprite pulse, the highlight pulse, the message box's choice
// word and the scrolling line's state first, then the constants of the game image the toolkit,
// the list pages, the page pictures and the message boxes read (the loaded image holds them;
// tests plant them). The layout constants (full-view extent, position scale, full alpha,
// centring factor, frame border) and the colours serve every page of the UI.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::frontend::ui {

// ---- The UI's colours (ARGB, alpha on top)
inline constexpr uint32_t kHighlightColour = 0xFFFFDA00;
inline constexpr uint32_t kNormalTextColour = 0xFFF5E9CF;
inline constexpr uint32_t kDimTextColour = 0xFF003264;
inline constexpr uint32_t kOpaqueBlack = 0xFF000000;

// ---- Local buffers the rows are formatted into (each line is cut to its buffer)
inline constexpr uint32_t kHighlightLineBytes = 112;
inline constexpr uint32_t kScrollScratchBytes = 112;
inline constexpr uint32_t kScrollLineBytes = 104;
inline constexpr uint32_t kListRowBytes = 64;
inline constexpr uint32_t kOneLinePageBytes = 512;

// Front-end text-id table entries the toolkit and the list pages show.
inline constexpr uint32_t kChoicePairFirstEntry = 75;
inline constexpr uint32_t kChoicePairSecondEntry = 76;
inline constexpr uint32_t kCentredPairFirstEntry = 90;   // also the message box's first option
inline constexpr uint32_t kCentredPairSecondEntry = 91;  // and its second
inline constexpr uint32_t kMessagePromptEntry = 64;

// The highlight pulse steps by 3 between these bounds.
inline constexpr int32_t kHighlightPulseStep = 3;
inline constexpr int32_t kHighlightPulseLow = 160;
inline constexpr int32_t kHighlightPulseHigh = 210;

struct SpritePulse {
  vdk::be_f32 scale;    // +0 the default scale at rest
  vdk::be_u32 growing;  // +4 0: shrinking
};
VDK_RECORD_SIZE(SpritePulse, 8);

struct HighlightPulse {
  vdk::be_s32 value;    // +0 the pulse value the highlighted row is formatted with
  vdk::be_u32 rising;   // +4 0: falling
  vdk::be_u32 enabled;  // +8 written by the front end's input gate; 0: the pulse stands still
};
VDK_RECORD_SIZE(HighlightPulse, 12);

struct ScrollingTextState {
  vdk::be_u32 start;   // +0 index of the first character still shown
  vdk::be_f32 offset;  // +4 text-position units the shown part has moved left of x
};
VDK_RECORD_SIZE(ScrollingTextState, 8);

// A screen-unit rectangle and a texture rectangle, as the sprite routine takes them.
struct UiSpriteRect {
  vdk::be_f32 left, top, right, bottom;
  vdk::be_f32 u_left, u_right, v_top, v_bottom;
};
VDK_RECORD_SIZE(UiSpriteRect, 32);

struct UiRect {
  vdk::be_f32 left, top, right, bottom;
};
VDK_RECORD_SIZE(UiRect, 16);

// A horizontal span in screen units.
struct UiSpan {
  vdk::be_f32 left, right;
};
VDK_RECORD_SIZE(UiSpan, 8);

// The block: globals, then the image's constants and texts.
struct UiToolkitBlock {
  SpritePulse sprite_pulse;        // +0
  HighlightPulse highlight_pulse;  // +8
  vdk::be_u32 confirm_choice;      // +20 0 or 1
  ScrollingTextState scrolling;    // +24
  vdk::Pad<32> pad_32;

  // -- Layout constants every page reads
  vdk::be_f32 full_view_extent;    // +64 the full view spans 0 to this in x and y
  vdk::be_f32 position_scale;      // +68 screen units into text positions
  vdk::be_f32 full_alpha;          // +72 the render alpha of opaque drawing (0..255 scale)
  vdk::be_f32 centring_factor;     // +76 the share of a width a centred item moves
  vdk::be_f32 frame_border;        // +80 the frame's border size; also the option gap
  vdk::be_f32 pulse_step;          // +84 sprite pulse step
  vdk::be_f32 pulse_minimum;       // +88 sprite pulse lower bound
  vdk::be_f32 pulse_centring;      // +92 share of the lost size a pulsing sprite moves in
  vdk::be_f64 screen_to_pixel;     // +96 screen units times view pixels into rectangle pixels
  vdk::be_f64 position_to_screen;  // +104 text positions into screen units (highlight box)

  // -- The frame's 3 x 3 cells: texture coordinates of the four column and four row cuts
  vdk::be_f32 frame_u[4];  // +112
  vdk::be_f32 frame_v[4];  // +128
  // -- The list scroll markers
  UiSpriteRect more_above;  // +144
  UiSpriteRect more_below;  // +176
  // -- The highlight box: margins and atlas cell
  vdk::be_f32 highlight_margin_x;  // +208
  vdk::be_f32 highlight_margin_y;  // +212
  vdk::be_f32 highlight_u_left;    // +216
  vdk::be_f32 highlight_u_right;   // +220
  vdk::be_f32 highlight_v_top;     // +224
  vdk::be_f32 highlight_v_bottom;  // +228
  vdk::be_f32 centred_pair_extra;  // +232 added to the centred pair's total width
  // -- The scrolling line
  vdk::be_f32 scroll_step;       // +236 added to the offset each frame
  vdk::be_f32 scroll_window;     // +240 the window's width in screen units
  vdk::be_f32 scroll_to_screen;  // +244 offsets into screen units

  // -- The list pages (heights and positions in text-position units)
  vdk::be_f32 list_start_titled;     // +248
  vdk::be_f32 list_start_untitled;   // +252
  vdk::be_f32 list_one_line;         // +256 row advance
  vdk::be_f32 list_two_lines;        // +260 row advance of an item with a line break
  vdk::be_f32 option_start;          // +264 the choice list's first option height
  vdk::be_f32 option_indent;         // +268
  vdk::be_f32 spaced_second_shift;   // +272 screen units the spaced list's second row moves left
  vdk::be_f32 spaced_pair_indent;    // +276
  vdk::be_f32 spaced_pair_height;    // +280
  vdk::be_f32 one_line_page_height;  // +284
  vdk::be_f32 action_x;              // +288 the ring page's action item
  vdk::be_f32 action_offset;         // +292
  vdk::be_f32 progress_line_height;  // +296
  vdk::be_f32 prompt_x;              // +300 the last-row prompt line

  // -- The message box and message page (screen units)
  UiRect box_pieces[3];            // +304 pieces 0 to 2; piece 0 takes its left edge from the
                                   // frame border (box) or page_piece0_left (page)
  vdk::be_f32 page_piece0_left;    // +352 the message page's piece 0 left edge
  UiSpan page_band;                // +356 piece 3 under the message page's text
  UiSpan box_marker[2];            // +364 piece 3 under the first and the second option
  vdk::be_f32 marker_lift;         // +380
  vdk::be_f32 marker_height;       // +384
  vdk::be_f32 option_offset;       // +388 below the confirm text
  vdk::be_f32 band_offset;         // +392 below the message text
  vdk::be_f32 page_text_position;  // +396 the message page's text x and y
  vdk::be_f32 box_text_height;     // +400 the message box's text y
  vdk::Pad<108> pad_404;

  // -- Texts of the image
  vdk::be_u8 highlight_format[32];     // +512 an integer, then a string
  vdk::be_u8 choice_separator[16];     // +544
  vdk::be_u8 centred_separator[16];    // +560
  vdk::be_u8 scroll_line_format[16];   // +576 one string
  vdk::be_u8 row_format[16];           // +592 one string
  vdk::be_u8 selected_row_format[16];  // +608 one string
  vdk::be_u8 single_text_format[16];   // +624 one string
  vdk::be_u8 action_format[16];        // +640 one string
  vdk::be_u8 progress_format[64];      // +656 three strings and three integers
};
VDK_RECORD_OFFSET(UiToolkitBlock, full_view_extent, 64);
VDK_RECORD_OFFSET(UiToolkitBlock, screen_to_pixel, 96);
VDK_RECORD_OFFSET(UiToolkitBlock, frame_u, 112);
VDK_RECORD_OFFSET(UiToolkitBlock, more_above, 144);
VDK_RECORD_OFFSET(UiToolkitBlock, highlight_margin_x, 208);
VDK_RECORD_OFFSET(UiToolkitBlock, list_start_titled, 248);
VDK_RECORD_OFFSET(UiToolkitBlock, box_pieces, 304);
VDK_RECORD_OFFSET(UiToolkitBlock, box_text_height, 400);
VDK_RECORD_OFFSET(UiToolkitBlock, highlight_format, 512);
VDK_RECORD_OFFSET(UiToolkitBlock, progress_format, 656);
static_assert(sizeof(UiToolkitBlock) <= placed::kUiToolkitGlobals.size);

inline constexpr uint32_t kUiToolkitBase = placed::kUiToolkitGlobals.first;
inline constexpr vdk::GuestPtr<UiToolkitBlock> kUiToolkit{kUiToolkitBase};

template <typename T>
inline constexpr vdk::GuestPtr<T> UiToolkitField(size_t offset) {
  return vdk::GuestPtr<T>{kUiToolkitBase + static_cast<uint32_t>(offset)};
}
// The guest address of a text of the block.
inline constexpr uint32_t UiToolkitText(size_t offset) {
  return kUiToolkitBase + static_cast<uint32_t>(offset);
}

inline constexpr auto kSpritePulse =
    UiToolkitField<SpritePulse>(offsetof(UiToolkitBlock, sprite_pulse));
inline constexpr auto kHighlightPulse =
    UiToolkitField<HighlightPulse>(offsetof(UiToolkitBlock, highlight_pulse));
inline constexpr auto kConfirmChoice =
    UiToolkitField<vdk::be_u32>(offsetof(UiToolkitBlock, confirm_choice));
inline constexpr auto kScrollingText =
    UiToolkitField<ScrollingTextState>(offsetof(UiToolkitBlock, scrolling));

inline constexpr auto kFullViewExtent =
    UiToolkitField<vdk::be_f32>(offsetof(UiToolkitBlock, full_view_extent));
inline constexpr auto kPositionScale =
    UiToolkitField<vdk::be_f32>(offsetof(UiToolkitBlock, position_scale));
inline constexpr auto kFullAlpha =
    UiToolkitField<vdk::be_f32>(offsetof(UiToolkitBlock, full_alpha));
inline constexpr auto kCentringFactor =
    UiToolkitField<vdk::be_f32>(offsetof(UiToolkitBlock, centring_factor));
inline constexpr auto kFrameBorder =
    UiToolkitField<vdk::be_f32>(offsetof(UiToolkitBlock, frame_border));

}  // namespace tavo::frontend::ui

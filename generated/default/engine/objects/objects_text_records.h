// Records and globals of on-screen text: the layout cursor every text step works on, the shared
// glyph metrics (advance widths, the per-character scale list, the glyph base, the spacing
// defaults) and the line records of a measured layout.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::objects {

// ---- The layout cursor -----------------------------------------------------------------------

// One layout run's state (48 bytes, the caller's, usually on its stack). The option groups of a
// text (a slash, a letter, a value, a colon) change it while the text is laid out.
struct TextCursor {
  vdk::be_f32 width;          // the line width limit; the running width while measuring
  vdk::be_f32 pen_x;          // where the current character starts on its line
  vdk::be_f32 line_y;         // the current line; a line break subtracts the line height
  vdk::be_f32 advance;        // the current character's advance, added to pen_x before the next
  vdk::be_f32 jitter;         // option R: each glyph moves by a random amount up to this
  vdk::be_f32 fixed_advance;  // option W; the unset value means proportional layout
  vdk::be_f32 line_height;    // option H
  vdk::be_f32 text_scale;     // option Z; zero takes the scale list or the default scale
  vdk::be_f32 glyph_scale;    // the scale of the glyph being placed (the glyph layout's)
  vdk::be_f32 glyph_advance;  // the advance of the glyph being placed (the glyph layout's)
  vdk::be_u32 glyph_set;      // the font: a pose buffer with one element per glyph (option C)
  vdk::be_u8 justification;   // 'l', 'c' or 'r' (option J); any other value aligns left
  vdk::Pad<3> unused_2d;
};
VDK_RECORD_SIZE(TextCursor, 48);
VDK_RECORD_OFFSET(TextCursor, advance, 0x0C);
VDK_RECORD_OFFSET(TextCursor, jitter, 0x10);
VDK_RECORD_OFFSET(TextCursor, fixed_advance, 0x14);
VDK_RECORD_OFFSET(TextCursor, text_scale, 0x1C);
VDK_RECORD_OFFSET(TextCursor, glyph_scale, 0x20);
VDK_RECORD_OFFSET(TextCursor, glyph_set, 0x28);
VDK_RECORD_OFFSET(TextCursor, justification, 0x2C);

inline constexpr uint8_t kJustifyLeft = 'l';
inline constexpr uint8_t kJustifyCentre = 'c';
inline constexpr uint8_t kJustifyRight = 'r';

// A line of a measured layout (the caller's array).
struct TextLineRecord {
  vdk::be_u16 first;  // offset of the line's first character from the start of the text
  vdk::be_u16 end;    // offset just past its last character
  vdk::be_f32 offset_x;
  vdk::be_f32 word_08;  // the unset value
  vdk::be_f32 line_y;
};
VDK_RECORD_SIZE(TextLineRecord, 16);
VDK_RECORD_OFFSET(TextLineRecord, offset_x, 4);
VDK_RECORD_OFFSET(TextLineRecord, line_y, 12);

// ---- Glyph metrics (shared by every text on screen) -------------------------------------------

inline constexpr uint32_t kGlyphCount = 256;
// The advance of each glyph index at scale 1.
inline constexpr vdk::GuestPtr<vdk::be_f32> kGlyphWidthTable{0x82BCE7C0};
// The per-character scale list, cycled over a text's characters, and its count (0: not used).
// The image gives the list the 224 bytes before the width table, so it holds 56 entries.
inline constexpr vdk::GuestPtr<vdk::be_f32> kCharacterScaleList{0x82BCE6E0};
inline constexpr uint32_t kCharacterScaleCapacity = 56;
inline constexpr vdk::GuestPtr<vdk::be_u32> kCharacterScaleCount{0x82885FC8};
// The spacing defaults each new cursor takes: fixed advance, line height, text scale.
inline constexpr vdk::GuestPtr<vdk::be_f32> kTextSpacingSettings{0x82837330};
// The random-table channel that places glyphs (-1 until allocated).
inline constexpr vdk::GuestPtr<vdk::be_u32> kTextRandomStream{0x8283732C};
inline constexpr uint32_t kNoRandomStream = 0xFFFFFFFF;

// The separator set of the width and scale lists (a text of the image).
inline constexpr uint32_t kTextListSeparators = 0x8200944C;

}  // namespace tavo::engine::objects

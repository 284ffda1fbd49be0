// The records the text routines share: the font records the level data fills and their glyph and
// kerning entries, the view record the glyph metrics are computed against, and the text block a
// drawing call describes (the leading part of an overlay slot).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "resource/level/level_records.h"

namespace tavo::frontend::ui {

inline constexpr uint32_t kFontCount = 10;
inline constexpr uint32_t kGlyphCount = 256;
inline constexpr uint32_t kKerningPairCapacity = 200;
inline constexpr uint32_t kFontTexturePageCount = 50;

// One glyph of a font (14 bytes), indexed by character code.
struct GlyphEntry {
  vdk::be_u16 texture_x;        // +0 the cell in its font texture, in texels
  vdk::be_u16 texture_y;        // +2
  vdk::be_u16 height;           // +4 pixels
  vdk::be_u16 advance;          // +6 pixels
  vdk::be_u16 kerning_width;    // +8 kerning amounts scale by advance / this (256 as written)
  vdk::be_s16 vertical_offset;  // +10 pixels, added to the height
  vdk::be_u8 texture_page;      // +12 index into the font texture slots (0..49)
  vdk::be_u8 present;           // +13 0: the font has no glyph for this code
};
VDK_RECORD_SIZE(GlyphEntry, 14);
VDK_RECORD_OFFSET(GlyphEntry, kerning_width, 8);
VDK_RECORD_OFFSET(GlyphEntry, texture_page, 12);

// A kerning pair (6 bytes): the amount applied between two consecutive glyphs.
struct KerningPair {
  vdk::be_u16 previous;  // +0 character code of the glyph before
  vdk::be_u16 current;   // +2 character code of the glyph drawn
  vdk::be_s16 amount;    // +4
};
VDK_RECORD_SIZE(KerningPair, 6);

// A font as the level data stores it (4,836 bytes, copied whole).
struct FontRecord {
  vdk::Pad<50> head;                            // +0 not read by the text routines
  GlyphEntry glyphs[kGlyphCount];               // +50
  KerningPair kerning[kKerningPairCapacity];    // +3634
  vdk::be_u16 kerning_count;                    // +4834 pairs in use (outside data: up to 65,535)
};
VDK_RECORD_SIZE(FontRecord, 4836);
VDK_RECORD_OFFSET(FontRecord, glyphs, 50);
VDK_RECORD_OFFSET(FontRecord, kerning, 3634);
VDK_RECORD_OFFSET(FontRecord, kerning_count, 4834);

// The two font tables the level data fills, their counts (written by the level loader, cleared by
// the text system's reset, read by no text routine), and the font texture slots with their count.
// Every text routine reads glyphs from the first table only.
inline constexpr vdk::GuestPtr<FontRecord> kFontTable{resource::level::kGameDataArrayA};
inline constexpr vdk::GuestPtr<FontRecord> kSecondFontTable{resource::level::kGameDataArrayB};
static_assert(sizeof(FontRecord) * kFontCount <= resource::level::kGameDataArrayBytes);
inline constexpr auto kFontTableCount = resource::level::kGameDataArrayACount;
inline constexpr auto kSecondFontTableCount = resource::level::kGameDataArrayBCount;
inline constexpr vdk::GuestPtr<vdk::be_u32> kFontTextureSlots{resource::level::kGameDataWordRun};
static_assert(kFontTexturePageCount <= resource::level::kGameDataWordRunWords);
inline constexpr auto kFontTextureCount = resource::level::kGameDataWordRunCount;
// The default text colour word, 0x00RRGGBB (the overlay slots copy it; a level reset sets it to
// all ones).
inline constexpr vdk::GuestPtr<vdk::be_u32> kDefaultTextColour{0x82C5C588};

// The part of an engine view record the text code reads: the view's size in pixels.
struct TextViewRecord {
  vdk::Pad<8> head;
  vdk::be_s32 height;  // +8
  vdk::be_s32 width;   // +12
};
VDK_RECORD_OFFSET(TextViewRecord, height, 8);
VDK_RECORD_OFFSET(TextViewRecord, width, 12);

// What a text drawing call describes (28 bytes); an overlay slot begins with one.
struct TextDescriptor {
  vdk::be_u32 text;        // +0 zero-terminated text with markup; 0: nothing to draw
  vdk::be_f32 x;           // +4 fraction of the view width
  vdk::be_f32 y;           // +8 fraction of the view height
  vdk::be_f32 z;           // +12 carried, not drawn
  vdk::be_f32 scale;       // +16 width and height scale
  vdk::be_u32 colour;      // +20 0x00RRGGBB; the top byte is not read
  vdk::be_u8 alpha;        // +24 0..255
  vdk::be_u8 view_alpha;   // +25
  vdk::be_u8 spare;        // +26
  vdk::be_u8 state;        // +27 non-zero: the default scale instead of the scale field
};
VDK_RECORD_SIZE(TextDescriptor, 28);
VDK_RECORD_OFFSET(TextDescriptor, colour, 20);
VDK_RECORD_OFFSET(TextDescriptor, state, 27);

// The TextViewRecord the glyph metrics are computed against (0 while none is set). Routines that
// draw or measure for a view store it here first.
inline constexpr vdk::GuestPtr<vdk::be_u32> kCurrentTextView{0x82BCE194};

// The globals every text routine shares (the font globals block): the two global text scales the
// aspect correction moves, and the text style.
struct TextStyleGlobals {
  vdk::Pad<4> unused;             // +0 (the current view has its own word, kCurrentTextView)
  vdk::be_f32 horizontal_scale;   // +4 into every glyph advance
  vdk::be_f32 vertical_scale;     // +8 into every glyph height
  vdk::be_u8 font;                // +12 index into the font table (0..9)
  vdk::be_u8 bound_page;          // +13 the font texture page bound; 50: none
  vdk::Pad<2> pad;
  vdk::be_f32 width_scale;        // +16 per-text multiplier of advances
  vdk::be_f32 height_scale;       // +20 per-text multiplier of heights
  vdk::be_f32 spacing;            // +24 multiplier of the drawn advances (the markup code s)
  vdk::be_f32 line_height;        // +28 tallest glyph of the line being drawn
  vdk::be_f32 material_colour[4]; // +32 red, green, blue, alpha of the text material
};
VDK_RECORD_SIZE(TextStyleGlobals, 48);
inline constexpr vdk::GuestPtr<TextStyleGlobals> kTextStyle{placed::kFontGlobals.first};

}  // namespace tavo::frontend::ui

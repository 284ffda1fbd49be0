// The text drawing's globals: the glyph bitmap of the fallback that copies glyphs into the text surface (the frame's render target) and
// the glyph table; and the shared 512 x 512 texture the device-style client draws with.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::geometry {

// One character's glyph: the byte offset of its left edge in a row of the glyph bitmap and its
// top line (kNoGlyph: the character has none).
struct FontGlyph {
  vdk::be_u16 column;
  vdk::be_s16 row;
};
VDK_RECORD_SIZE(FontGlyph, 4);
inline constexpr int16_t kNoGlyph = -1;
inline constexpr uint32_t kGlyphCount = 128;

// The glyph of a character code: code 128 and above, and entries with a negative row (kNoGlyph
// marks a character without one; no negative row names a line), have none.
inline const FontGlyph* GlyphOf(const FontGlyph (&table)[kGlyphCount], uint8_t code) {
  if (code >= kGlyphCount) return nullptr;
  const FontGlyph& glyph = table[code];
  return int16_t{glyph.row} < 0 ? nullptr : &glyph;
}

// A fallback glyph: 8 x 16 pixels of 16 bits (5-6-5), the pen's step.
inline constexpr int32_t kGlyphWidth = 8;
inline constexpr int32_t kGlyphHeight = 16;

// The font's availability (also known as DebugTextMode), texture (DebugFontHandle) and material
// (DebugFontMaterial) are the font material's words (geometry_records.h: kFontWords, kFontTexture,
// kFontMaterial); text drawing reads them there.
struct TextDrawingGlobals {
  vdk::be_u32 glyph_bitmap;        // the 16-bit glyph bitmap (DebugFontPixels), 0: none
  vdk::be_u32 glyph_bitmap_pitch;  // bytes per row of it
  FontGlyph glyph_table[kGlyphCount];
  vdk::be_u32 glyph_bitmap_height;  // its rows: no glyph is read from a row at or past them
};
VDK_RECORD_SIZE(TextDrawingGlobals, 8 + 128 * 4 + 4);
VDK_RECORD_OFFSET(TextDrawingGlobals, glyph_table, 8);
VDK_RECORD_OFFSET(TextDrawingGlobals, glyph_bitmap_height, 520);
inline constexpr vdk::GuestPtr<TextDrawingGlobals> kTextDrawingGlobals{
    placed::kTextDrawingGlobals.first};
static_assert(sizeof(TextDrawingGlobals) <= placed::kTextDrawingGlobals.size);

// The shared texture (also known as the snapshot texture): its TextureRecord and the Material
// that shows it, 0 until first made, and a word no code writes.
struct SharedTextureGlobals {
  vdk::be_u32 record;
  vdk::be_u32 material;
  vdk::be_u32 word;
};
VDK_RECORD_SIZE(SharedTextureGlobals, 12);
inline constexpr vdk::GuestPtr<SharedTextureGlobals> kSharedTextureGlobals{
    placed::kSharedTextureGlobals.first};
static_assert(sizeof(SharedTextureGlobals) <= placed::kSharedTextureGlobals.size);

inline constexpr uint32_t kSharedTextureSize = 512;

}  // namespace tavo::render::geometry

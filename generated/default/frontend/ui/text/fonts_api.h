// Fonts and glyph metrics: the advance and height of one character, the glyph and font texture
// set-up, the aspect correction of the global text scales, and the resets of the text style and
// the whole text system.
#pragma once

#include <cstdint>

#include "frontend/ui/text_records.h"
#include "frontend/ui/ui_api.h"

namespace tavo::frontend::ui {

// Font numbers index the font table: 0..9. A number outside is refused by every routine that
// takes one from data (markup, scripts, the style global): it names no font.
constexpr bool IsFontNumber(uint32_t font) {
  return font < kFontCount;
}
// The glyph of a character in a font of the font table; address 0 for a font number outside
// 0..9.
vdk::GuestPtr<GlyphEntry> FindGlyph(uint32_t font, uint8_t code);

// The width and height in pixels of the view kCurrentTextView names; both 0 while it names no
// readable view record.
struct TextViewSize {
  int32_t width;
  int32_t height;
};
TextViewSize CurrentTextViewSize();

// The horizontal advance of a character in a font at a scale (view pixels); a glyph the font
// lacks, and any glyph of a font number outside 0..9, gives the missing-glyph advance.
float GetGlyphAdvance(uint8_t code, uint8_t font, float scale);
// The height of a character in a font at a scale (view pixels); the missing-glyph height as for
// the advance.
float GetGlyphHeight(uint8_t code, uint8_t font, float scale);
// Writes one glyph entry of the font table (table 0) or the second font table (any other value);
// a font number outside 0..9 or a code past 255 writes nothing.
void SetGlyphEntry(uint32_t table, uint32_t font, uint32_t code, uint16_t texture_x,
                   uint16_t texture_y, uint16_t advance, uint16_t height, uint8_t page,
                   uint8_t present);
// Appends a font texture by name (nothing once 50 are counted, nor when the texture cache gives
// no record).
void LoadFontTexture(uint32_t name);
// Sets the two global text scales for a view's height-to-width ratio (TextViewRecord address; a
// view that is not readable leaves both neutral).
void ApplyTextAspectCorrection(uint32_t view);
// Puts both global text scales back to the neutral text scale.
void ResetGlobalTextScales();
// The style globals back to their defaults (registered at kResetTextStyle).
void ResetTextStyle();
// Forgets all fonts and font textures and resets the overlay slots (registered at
// kResetTextSystem).
void ResetTextSystem();

}  // namespace tavo::frontend::ui

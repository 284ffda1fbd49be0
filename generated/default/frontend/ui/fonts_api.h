// Fonts and glyph metrics: the advance and height of one character, the glyph and font texture
// set-up, the aspect correction of the global text scales, and the resets of the text style and
// the whole text system.
#pragma once

#include <cstdint>

#include "frontend/ui/text_records.h"
#include "frontend/ui/ui_api.h"

namespace tavo::frontend::ui {

// The horizontal advance of a character in a font at a scale (view pixels).
float GetGlyphAdvance(uint8_t code, uint8_t font, float scale);
// The height of a character in a font at a scale (view pixels).
float GetGlyphHeight(uint8_t code, uint8_t font, float scale);
// Writes one glyph entry of the font table (table 0) or the second font table (any other value).
void SetGlyphEntry(uint32_t table, uint32_t font, uint32_t code, uint16_t texture_x,
                   uint16_t texture_y, uint16_t advance, uint16_t height, uint8_t page,
                   uint8_t present);
// Appends a font texture by name (nothing once 50 are counted).
void LoadFontTexture(uint32_t name);
// Sets the two global text scales for a view's height-to-width ratio (TextViewRecord address).
void ApplyTextAspectCorrection(uint32_t view);
// Puts both global text scales back to the neutral text scale.
void ResetGlobalTextScales();
// The style globals back to their defaults (registered at kResetTextStyle).
void ResetTextStyle();
// Forgets all fonts and font textures and resets the overlay slots (registered at
// kResetTextSystem).
void ResetTextSystem();

}  // namespace tavo::frontend::ui

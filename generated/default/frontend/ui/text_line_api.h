// Drawing one line of text: glyph by glyph through the sprite service, with kerning, the
// drawing markup codes, range tracking and jitter.
#pragma once

#include <cstdint>

namespace tavo::frontend::ui {

// Draws a zero-terminated line for a text descriptor with its baseline at the pen (view pixels).
void DrawTextLine(uint32_t line, uint32_t descriptor, float pen_x, float pen_y);
// Draws one glyph at the pen in the current text style; returns the pen advance.
float DrawGlyph(uint8_t code, float pen_x, float pen_y);
// The kerning offset between two characters of a font, in the current glyph's pixel units.
float GetKerningOffset(uint8_t font, uint8_t previous, uint8_t current, uint32_t glyph);

}  // namespace tavo::frontend::ui

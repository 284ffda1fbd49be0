// Drawing one line of text: glyph by glyph through the sprite service, with kerning, the
// drawing markup codes, range tracking and jitter.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavo::frontend::ui {

// Draws a zero-terminated line for a text descriptor with its baseline at the pen (view pixels).
// Lines of any length are drawn whole; a markup argument never reaches past the line's end and
// is read through a 96-byte buffer (longer ones are cut); a font code outside 0..9 is refused.
void DrawTextLine(uint32_t line, uint32_t descriptor, float pen_x, float pen_y);
// Draws one glyph at the pen in the current text style; returns the pen advance. A glyph whose
// page lies outside 0..49, or whose slot names no texture record, is placed and measured but
// neither bound nor drawn.
float DrawGlyph(uint8_t code, float pen_x, float pen_y);
// The kerning offset between two characters of a font, in the current glyph's pixel units: the
// first matching pair among at most the table's 200; 0 for a glyph whose reference width is 0
// and for a font number outside 0..9.
float GetKerningOffset(uint8_t font, uint8_t previous, uint8_t current, uint32_t glyph);

// What a drawn line shows, for the host's logs of automated runs: the line's bytes (markup
// included; the first 4,096 of a longer line) and the glyph quads its drawing gave the screen. Called once per line drawn (not for
// lines measured by range tracking); none is called while no observer is set.
using TextLineObserver = void (*)(std::string_view line, uint32_t glyph_quads);
void SetTextLineObserver(TextLineObserver observer);
// Counts a glyph quad given to the screen for the line being drawn.
void CountGlyphQuad();

}  // namespace tavo::frontend::ui

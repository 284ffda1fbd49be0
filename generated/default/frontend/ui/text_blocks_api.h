// Text blocks and text boxes: a descriptor's text laid out line by line on a view, the box a text
// takes, the drawing wrappers, and the text backdrops.
#pragma once

#include <cstdint>

#include "frontend/ui/ui_api.h"

namespace tavo::frontend::ui {

// Draws a text descriptor's text on a view (TextViewRecord address).
void DrawTextBlock(uint32_t view, uint32_t descriptor);
// The box a text takes on a view at an integer position, into four 32-bit integers; a null text
// only resets the global text scales.
void ComputeTextBox(uint32_t view, uint32_t text, uint32_t left, uint32_t top, uint32_t right,
                    uint32_t bottom, int32_t x, int32_t y);
// Draws a text at a position (fractions of the view) in the default text colour.
void DrawTextAt(uint32_t view, uint32_t text, float x, float y, float z);
// Draws a text on the main view; 1 when drawn, 0 while there is no text material.
uint32_t DrawTextOnMainView(uint32_t text, uint32_t unused_1, uint32_t unused_2,
                            uint32_t unused_3, uint32_t colour, float x, float y, float z);

// ---- Text backdrops

// Draws a text with its backdrop on the 640 by 480 virtual view; position: three floats.
void DrawTextWithBackdrop(uint32_t text, uint32_t position);
void DrawTextWithBackdropAlpha(uint32_t text, uint32_t position, float alpha);
// Draws an overlay slot's text with its backdrop on the virtual view (slot below 200).
void DrawOverlaySlotWithBackdrop(uint32_t slot);
// The overlay pass's backdrop branch: the slot's backdrop and text on the pass's view.
void DrawOverlaySlotBackdropInView(uint32_t view, uint32_t slot);

}  // namespace tavo::frontend::ui

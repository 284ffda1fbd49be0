// Text blocks and text boxes: a descriptor's text laid out line by line on a view, the box a text
// takes, the drawing wrappers, and the text backdrops.
#pragma once

#include <cstdint>

#include "frontend/ui/ui_api.h"

namespace tavo::frontend::ui {

// Draws a text descriptor's text on a view (TextViewRecord address). Lines end at "\l"; a line
// starting "\jc", "\jl" or "\jr" is centred, left or right aligned from there on; a text starting
// "\hm<number>:" caps every line advance at the number.
void DrawTextBlock(uint32_t view, uint32_t descriptor);
// The box a text takes on a view at an integer position, into four 32-bit integers; a null text
// only resets the global text scales.
void ComputeTextBox(uint32_t view, uint32_t text, uint32_t left, uint32_t top, uint32_t right,
                    uint32_t bottom, int32_t x, int32_t y);
// The box of an overlay slot's text on its view (registered at kGetOverlaySlotTextBox); a slot of
// 200 or more, a slot without text or a view number without a view record writes nothing.
void GetOverlaySlotTextBox(uint32_t slot, uint32_t left, uint32_t top, uint32_t right,
                           uint32_t bottom);
// Draws a text at a position (fractions of the view) in the default text colour.
void DrawTextAt(uint32_t view, uint32_t text, float x, float y, float z);
// DrawTextAt in a colour word (registered at kDrawColouredTextAt); the default colour is kept.
void DrawColouredTextAt(uint32_t target, uint32_t text, float x, float y, float third,
                        uint32_t colour);
// Draws a text on the main view; 1 when drawn, 0 while there is no text material.
uint32_t DrawTextOnMainView(uint32_t text, uint32_t unused_1, uint32_t unused_2, uint32_t unused_3,
                            uint32_t colour, float x, float y, float z);
// A text in a colour over its drop shadow (colour 0xFF010101, right and down by the shadow
// offset).
void DrawShadowedText(uint32_t view, uint32_t text, float x, float y, float z, uint32_t colour);
// A text in a colour word and an alpha (its low 8 bits).
void DrawTextWithAlpha(uint32_t view, uint32_t unused_1, uint32_t unused_2, uint32_t text,
                       uint32_t colour, uint32_t alpha, float x, float y);

// ---- Text backdrops

// Draws a text with its backdrop on the 640 by 480 virtual view; position: three floats.
void DrawTextWithBackdrop(uint32_t text, uint32_t position);
// The same with an alpha: the low 8 bits of the float truncated to a 64-bit integer.
void DrawTextWithBackdropAlpha(uint32_t text, uint32_t position, float alpha);
// Draws an overlay slot's text with its backdrop on the virtual view (slot below 200).
void DrawOverlaySlotWithBackdrop(uint32_t slot);
// The overlay pass's backdrop branch: the backdrop of slot (below 200) on the pass's view, from
// a range-tracking run of its text. It draws the rectangle only: the pass sets the render alpha
// and draws the slot's text itself afterwards, as for every slot.
void DrawOverlaySlotBackdropInView(uint32_t view, uint32_t slot);

}  // namespace tavo::frontend::ui

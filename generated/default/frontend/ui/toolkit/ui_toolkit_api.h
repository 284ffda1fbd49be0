// The UI drawing toolkit the menu pages, the page decorations and the message boxes draw with:
// texts with a drop shadow, text measurement in screen units, filled rectangles, the nine-piece
// frame, the pulsing sprite and the list scroll markers; the highlighted row with its pulse, the
// two option pairs and the message box's choice word; the scrolling text line. Every routine
// draws against the current text view (kCurrentTextView), which the UI frame stores first.
//
// Positions: text positions (x, y of the text routines) are the screen units times the position
// scale (kPositionScale of ui_toolkit_records.h); rectangles and sprites are in screen units (the
// full view spans 0 to kFullViewExtent in each axis). Colours are ARGB words (alpha on top).
#pragma once

#include <cstdint>
#include <initializer_list>

#include <vdkruntime/crt/varargs.h>

#include "frontend/ui/toolkit/ui_toolkit_records.h"

namespace tavo::frontend::ui {

// ---- Texts, measurement, rectangles and sprites

// Formats a line into a guest buffer of size bytes (C library formatting), cut to size - 1
// characters and always terminated: a line longer than its buffer loses its end, never writes
// past it.
void FormatUiLine(uint32_t buffer, uint32_t size, uint32_t format,
                  std::initializer_list<vdk::crt::VarArg> args);

// The text (guest address of a zero-terminated string) in the colour at the text position, over
// its drop shadow.
void DrawUiText(uint32_t text, uint32_t colour, float x, float y);
// The text in shadow_colour right and down by the shadow offset, then in colour at (x, y).
void DrawUiTextShadowColour(uint32_t text, uint32_t colour, uint32_t shadow_colour, float x,
                            float y);

// A text's extent in screen units: the widest line and the height.
struct UiTextSize {
  float width;
  float height;
};
// Measures a text on the current text view.
UiTextSize MeasureUiText(uint32_t text);

// A filled rectangle in screen units in the ARGB colour, with the front end's fill material; the
// render alpha is set from the colour's alpha for it and put back to full alpha after.
void FillUiRect(float left, float right, float top, float bottom, uint32_t colour);
// The nine-piece frame of the icon atlas around the rectangle (screen units): corners of the
// frame border size, edges stretched along their length, the centre filling the inside.
void DrawUiFrame(float left, float top, float right, float bottom);
// A screen sprite (the sprite routine's arguments) scaled about its centre by the sprite pulse,
// which then takes one step: shrinking to the pulse minimum, growing back to the default scale.
void DrawPulsingSprite(uint32_t view, float left, float top, float right, float bottom,
                       float u_left, float u_right, float v_top, float v_bottom, uint32_t material);
// The sprite pulse back to the default scale (its direction is kept).
void ResetSpritePulse();
// The current page's more-above and more-below markers: above while the list is scrolled, below
// while items follow the last visible row; nothing while the items are fewer than the rows.
void DrawListScrollMarkers();

// ---- Highlight and option rows

// The row under the cursor: the highlight box of the icon atlas behind the text, then the text
// (without a leading three-character alignment code) formatted with the pulse value, in the
// highlight colour; the formatted line is cut to its 112-byte buffer.
void DrawSelectedItem(uint32_t text, float x, float y);
// One step of the highlight pulse (once per UI frame): down by 3 to below 160, up by 3 to above
// 210; stands still while disabled or while the message box or message page is up.
void UpdateHighlightPulse();
// The two options of text-id entries 75 and 76 left to right from x, the separator between;
// selector 0 highlights the second, any other value the first.
void DrawChoicePair(uint32_t selector, float x, float y);
// The two options of text-id entries 90 and 91 centred on x; selector 0 highlights the first.
void DrawCentredChoicePair(uint32_t selector, float x, float y);
// The message box's marked option, 0 or 1 (the front end reads 1 as yes).
void SetConfirmChoice(uint32_t value);
uint32_t GetConfirmChoice();
void ToggleConfirmChoice();

// ---- Scrolling text line

// One frame of a text running right to left through the scrolling window at the text position
// (x, y), then one scroll step; after its end has passed the text comes back restart_distance to
// the right of x. Only the characters that cover the window are drawn: at most 111 are taken
// and the drawn line keeps 103 (the scratch and line buffers).
void DrawScrollingTextLine(uint32_t text, uint32_t colour, float x, float y,
                           float restart_distance);

}  // namespace tavo::frontend::ui

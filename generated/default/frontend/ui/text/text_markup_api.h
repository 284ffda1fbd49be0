// Text markup as measurement reads it, and the measurement of a text.
#pragma once

#include <cstdint>

#include "frontend/ui/ui_api.h"

namespace tavo::frontend::ui {

// The markup's escape character and the letters of its codes.
inline constexpr uint8_t kMarkupEscape = '\\';
inline constexpr uint8_t kMarkupColourSeparator = ':';
// A markup argument is copied into a buffer of this many bytes (its terminator included): only
// its first 95 characters are read.
inline constexpr uint32_t kMarkupArgumentBytes = 96;

// The characters of a text before its terminating zero; a text that runs into guest memory that
// is not committed ends there (a text at address 0 is empty).
uint32_t MarkupTextLength(uint32_t text);
// The address of a markup argument's end from its first character: the first argument
// terminator at or after it, else the first backslash; the text's end (its terminating zero, or
// where committed memory ends) when it has neither (the argument then runs to the end of the
// text).
uint32_t FindMarkupArgumentEnd(uint32_t argument);
// A markup argument from its first character up to (not including) its end, read as decimal
// the way the markup reads numbers (no digit check, no sign, 32-bit wrapping); only the first 95
// characters are read (the argument buffer's room).
int32_t ParseMarkupNumber(uint32_t argument, uint32_t end);

// The size a text takes on the current text view: the width of its widest line and its height.
struct TextSize {
  float width;
  float height;
};
TextSize MeasureTextSize(uint32_t text);
// Measures a text: its width and height into the two floats (kMeasureText); an output address
// that holds nothing is not written.
void MeasureText(uint32_t text, uint32_t width, uint32_t height);

}  // namespace tavo::frontend::ui

// Text markup as measurement reads it, and the measurement of a text.
#pragma once

#include <cstdint>

#include "frontend/ui/ui_api.h"

namespace tavo::frontend::ui {

// The address of a markup argument's end from its first character: the first argument
// terminator at or after it, else the first backslash; the text's terminating zero when it has
// neither (the argument then runs to the end of the text).
uint32_t FindMarkupArgumentEnd(uint32_t argument);
// A markup argument from its first character up to (not including) its end, read as decimal
// the way the markup reads numbers (no digit check, no sign, 32-bit wrapping).
int32_t ParseMarkupNumber(uint32_t argument, uint32_t end);
// Measures a text: its width and height into the two floats (kMeasureText).
void MeasureText(uint32_t text, uint32_t width, uint32_t height);

}  // namespace tavo::frontend::ui

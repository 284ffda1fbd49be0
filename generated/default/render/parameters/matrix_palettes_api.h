// Keyed matrix palettes: 32 matrices a draw owns by key for one palette period.
#pragma once

#include <cstdint>

#include "render/parameters/parameters_records.h"

namespace tavo::render::parameters {

// The pool of kMatrixPalettePoolCount palettes, made and constructed on first use; 0 when the
// guest allocation fails.
uint32_t MatrixPalettePool();
uint32_t ConstructMatrixPalette(uint32_t palette);
// Zero slots, each matrix the unit value times the identity.
void ResetMatrixPalette(uint32_t palette);
// Stamps the palette for key in this period and resets it unless the look-up found the key.
uint32_t BeginMatrixPalette(uint32_t palette, uint32_t key);
uint32_t IsMatrixPaletteCurrent(uint32_t palette);
// The first palette not of this period, or key's palette of this period before it; 0 when every
// palette belongs to another key this period (the element size is not read).
uint32_t FindMatrixPalette(uint32_t element_size, uint32_t array, uint32_t count, uint32_t key);
// The next palette period (once per frame).
void AdvanceMatrixPaletteStamp();

}  // namespace tavo::render::parameters

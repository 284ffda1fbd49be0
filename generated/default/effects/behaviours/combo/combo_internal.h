// The combo window's functions, for the direct calls between its own files.
#pragma once

#include <cstdint>

namespace tavo::effects::behaviours {

// False for an address the window's fields would not fit at: inside the effect heap, anything but
// a live heap object of at least the window's size (a handle word naming a freed, smaller or
// foreign block); outside it, a window reaching into the heap's region.
bool ComboObjectHoldsWindow(uint32_t object);
void ResetComboScore(uint32_t object);
void ComputeComboLayout(uint32_t object, float width);
void DrawComboDisplay(uint32_t object, uint32_t target);
void DrawComboBackdrop(uint32_t object, uint32_t target);

}  // namespace tavo::effects::behaviours

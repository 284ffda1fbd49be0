// The combo window's functions, for the direct calls between its own files.
#pragma once

#include <cstdint>

namespace tavo::effects::behaviours {

void ResetComboScore(uint32_t object);
void ComputeComboLayout(uint32_t object, float width);
void DrawComboDisplay(uint32_t object, uint32_t target);
void DrawComboBackdrop(uint32_t object, uint32_t target);

}  // namespace tavo::effects::behaviours

// The combo window's functions, for the direct calls between its own files.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "effects/behaviours/combo/combo_records.h"

namespace tavo::effects::behaviours {

// The combo window's record at object.
inline vdk::GuestPtr<ComboScoreBehaviour> Combo(uint32_t object) {
  return vdk::GuestPtr<ComboScoreBehaviour>{object};
}

void ResetComboScore(uint32_t object);
void ComputeComboLayout(uint32_t object, float width);
void DrawComboDisplay(uint32_t object, uint32_t target);
void DrawComboBackdrop(uint32_t object, uint32_t target);

}  // namespace tavo::effects::behaviours

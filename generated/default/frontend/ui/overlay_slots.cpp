// The screen overlay slots' visibility test and the per-view pass.
#include "frontend/ui/overlay_slots.h"

#include <cstdio>
#include <cstdlib>

#include "engine/game/game_records.h"

namespace tavo::frontend::ui {

uint32_t IsOverlaySlotHiddenInView(uint32_t slot) {
  if (slot >= kOverlaySlotCount) return 1;
  const OverlaySlot& entry = kOverlaySlots[slot];
  const bool shown = entry.alpha != 0 && entry.text != 0 &&
                     entry.view == *engine::game::kCurrentViewSlot;
  return shown ? 0 : 1;
}

void UpdateAndDrawOverlaySlots(uint32_t, float) {
  std::fprintf(stderr, "the overlay slots' pass needs the text drawing, which is not built yet\n");
  std::abort();
}

}  // namespace tavo::frontend::ui

// What the view slot and player view code share: the chosen view of a slot and its camera.
#pragma once

#include <cstdint>

namespace tavo::engine::game::views {

// The main view group number, as the renderer's view operations take it.
int16_t MainGroup();

// One view of a slot: its id and the game's copy of its record.
struct SlotView {
  int16_t id;
  uint32_t record;
};
// Selector 1 (kPrimaryViewTable) chooses the slot's primary view, any other its secondary view.
// The slot must be below kViewSlotCount.
SlotView ChosenView(uint32_t slot, uint32_t selector);

// The camera the view's camera cell names, 0 for none (or a view the renderer does not have).
uint32_t CameraOfView(int16_t id);

// The player view count, at most the four player slots (a larger count byte counts as 4).
uint32_t ActivePlayerViews();

}  // namespace tavo::engine::game::views

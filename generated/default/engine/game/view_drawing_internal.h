// What the view drawing and the overlay pass share.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "engine/game/engine_state_records.h"
#include "render/core/view_records.h"

namespace tavo::engine::game {

// Render view activation and deactivation failures (reported, not fatal: the code is above the
// engine's fatal threshold).
inline constexpr uint16_t kErrorViewActivation = 0x2A;
inline constexpr uint16_t kErrorViewDeactivation = 0x2B;
// Clears the engine's error context 0 and reports code for it.
void ReportViewError(uint16_t code);

// The view group of the scene and overlay views, and the per-slot view ids and records.
inline constexpr auto kViewGroup =
    EngineStateField<vdk::be_u16>(offsetof(EngineStateBlock, view_group));
inline int16_t ViewGroup() { return static_cast<int16_t>(static_cast<uint16_t>(*kViewGroup)); }
inline int16_t SceneViewId(uint32_t slot) {
  return static_cast<int16_t>(static_cast<uint16_t>(kEngineStateBlock->primary_view_ids[slot]));
}
inline int16_t OverlayViewId(uint32_t slot) {
  return static_cast<int16_t>(static_cast<uint16_t>(kEngineStateBlock->secondary_view_ids[slot]));
}
inline uint32_t SceneViewRecord(uint32_t slot) {
  return EngineStateFieldAddress(offsetof(EngineStateBlock, primary_views)) +
         slot * kViewRecordCopyBytes;
}
inline uint32_t OverlayViewRecord(uint32_t slot) {
  return EngineStateFieldAddress(offsetof(EngineStateBlock, secondary_views)) +
         slot * kViewRecordCopyBytes;
}
// The word the scene drawing hands to the scene layer's drawing (the engine flag word).
inline uint32_t SceneDrawingWord() { return kEngineStateBlock->engine_flags; }

}  // namespace tavo::engine::game

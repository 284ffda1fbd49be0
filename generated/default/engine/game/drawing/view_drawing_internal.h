// What the view drawing and the overlay pass share.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/views/view_slots_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "render/context/context_records.h"
#include "render/core/views/view_records.h"
#include "render/passes/effect_primitive_records.h"
#include "render/scene_driver/scene_driver_records.h"

namespace tavo::engine::game {

// Other subsystems' flags under the names the views use. Non-zero while a full-screen front-end
// page covers the level (set by the front end): the scene views are not drawn and the overlay
// pass draws the pages.
inline constexpr auto kFrontEndScreenFlag = objects::kObjectStepsSuspended;
// 1 while the view closing draws the effects, else 0.
inline constexpr auto kEffectsDrawingFlag = render::passes::kEffectImmediateDrawFlag;
// Non-zero: the overlay pass of the full-screen slot draws the full-screen tint.
inline constexpr auto kFullScreenTintFlag = render::scene_driver::kScreenOverlayFlag;
// A sector's ambient light: the light of kind 6 in the sector volume's own light list; its
// colour (red, green, blue and a value not used) is the light's second colour.
inline constexpr uint16_t kSectorAmbientLightKind = render::context::kLightObjectParameters;

// Render view activation and deactivation failures. Both codes are below the engine's fatal
// threshold (0x30), so the report is fatal (the error hook and the debug break); when it returns,
// drawing goes on with the next step.
inline constexpr uint16_t kErrorViewActivation = 0x2A;
inline constexpr uint16_t kErrorViewDeactivation = 0x2B;
// Clears the engine's error context 0 and reports code for it.
void ReportViewError(uint16_t code);

// The view group of the scene and overlay views, and the per-slot view ids and records.
inline int16_t ViewGroup() {
  return static_cast<int16_t>(static_cast<uint16_t>(*kBlockViewGroup));
}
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

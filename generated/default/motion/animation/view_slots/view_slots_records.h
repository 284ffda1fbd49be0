// The view slots (the object each view follows and its camera) and the engine state block's
// fields of the slots: the render-view group and ids of the slots' views, the game's copy of each
// view's record and the slots' cameras.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "render/core/views/view_records.h"
#include "script/vectors/follow_records.h"

namespace tavo::motion::animation {

// One of the five view slots: the object a view follows and the camera it is rendered through.
struct ViewSlot {
  vdk::be_u32 object_node;  // 0 = none
  vdk::be_u32 word_4;       // cleared at every slot reset
  vdk::be_u32 camera;       // the slot's Camera
  vdk::be_u8 active;  // while set the per-frame view update refreshes the camera
  vdk::Pad<3> unused_13;
};
VDK_RECORD_SIZE(ViewSlot, 16);
VDK_RECORD_OFFSET(ViewSlot, object_node, 0);
VDK_RECORD_OFFSET(ViewSlot, word_4, 4);
VDK_RECORD_OFFSET(ViewSlot, camera, 8);
VDK_RECORD_OFFSET(ViewSlot, active, 12);
inline constexpr uint32_t kViewSlotCount = 5;
// The word that holds the address of the view slot table.
inline constexpr auto kViewSlotTable = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, view_parameter_records));

// +232: the render-view group of the slot views (the screen gauges' group too).
inline constexpr auto kSlotViewGroup = engine::game::kGaugeViewGroup;
// +234: the render-view id of slots 0 to 4.
inline constexpr auto kSlotViewIds = engine::game::EngineStateField<vdk::be_u16>(
    offsetof(engine::game::EngineStateBlock, primary_view_ids));
// +244: the game's copy of each slot view's record (112 bytes each).
inline constexpr uint32_t kSlotViewCopies = script::vectors::kFollowRenderViews;
inline vdk::GuestPtr<render::core::RenderView> SlotViewCopy(uint32_t index) {
  return vdk::GuestPtr<render::core::RenderView>(kSlotViewCopies +
                                                 index * render::core::kRenderViewCopyBytes);
}
// +804: the camera of slots 0 to 4 (a copy of each slot's camera word).
inline constexpr auto kSlotCameras = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, applied_primary_cameras));

}  // namespace tavo::motion::animation

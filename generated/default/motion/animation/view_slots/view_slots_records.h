// The engine state block's fields of the view slots: the render-view group and ids of the slots'
// views, the game's copy of each view's record and the slots' cameras.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/game_records.h"
#include "render/core/views/view_records.h"
#include "script/vectors/follow_records.h"

namespace tavo::motion::animation {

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

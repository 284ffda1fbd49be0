// The follow controllers' own globals and the console-image constants only they read. The
// controller is the view motion record (script/view_control/view_control_records.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/engine_state_records.h"
#include "engine/transform/transform_records.h"
#include "placed_globals.h"

namespace tavo::script::vectors {

// The engine state block's render views (112 bytes each, one per view slot, from +0xF4).
inline constexpr uint32_t kFollowRenderViews =
    engine::game::EngineStateField<vdk::be_u8>(
        offsetof(engine::game::EngineStateBlock, primary_views))
        .address();
inline constexpr uint32_t kRenderViewSize = 112;

// Storage of a controller's motion vector when the followed object has none and no earlier set-up
// gave the controller one.
inline constexpr vdk::GuestPtr<engine::transform::Vector3> kFollowMotionFallback{
    placed::kFollowMotionFallback.first};
static_assert(sizeof(engine::transform::Vector3) <= placed::kFollowMotionFallback.size);

// Image constants only the follow controllers read.
inline constexpr vdk::GuestPtr<vdk::be_f32> kSwitchOffValue{0x820151D8};
inline constexpr vdk::GuestPtr<vdk::be_f32> kParamOtherNominalDistance{0x820151E4};
inline constexpr vdk::GuestPtr<vdk::be_f32> kParamOtherBasePitchB{0x820151E8};
inline constexpr vdk::GuestPtr<vdk::be_f32> kParamRateDivisor{0x8283CC28};
inline constexpr vdk::GuestPtr<vdk::be_f32> kParamValue48{0x820151DC};
inline constexpr vdk::GuestPtr<vdk::be_f32> kParamValue60{0x82009A10};
inline constexpr vdk::GuestPtr<vdk::be_f32> kParamValue64{0x82010A48};
inline constexpr vdk::GuestPtr<vdk::be_f32> kParamValue72{0x820151E0};

// The axis dead zone: a value from -25 to 25 counts as at rest.
inline constexpr int32_t kFollowAxisDeadZone = 25;
// The focus timer's windows (engine clock units).
inline constexpr uint32_t kFocusWindow = 1000;
inline constexpr uint32_t kLateFocusWindow = 2000;

}  // namespace tavo::script::vectors

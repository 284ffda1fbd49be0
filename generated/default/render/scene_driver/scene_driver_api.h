// The scene drawing driver's volumes: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "render/scene_driver/debug_menu/debug_menu_api.h"
#include "render/scene_driver/node_lists_api.h"
#include "render/scene_driver/ground_quads/ground_quads_api.h"
#include "render/scene_driver/scene_driver_records.h"
#include "render/scene_driver/scene_frame_api.h"
#include "render/scene_driver/volumes/volumes_api.h"

namespace tavo::render::scene_driver {

// ---- Entries -----------------------------------------------------------------------------------

// 1 when the value is among the registered values, 0 when not (or none are registered).
uint32_t IsValueRegistered(uint32_t value);

// Called by the game entry module's frame step.
// Clears the driver's per-frame word (the ground quads' list count) and returns its address.
inline constexpr auto kResetScenePerFrame = kResetGroundQuadListFrame;
// Called by the game entry module's view drawing and overlay pass.
// The driver's per-view reset (clears the registered-value count).
inline constexpr vdk::guest::Entry<0x822E1D00, void()> kResetScenePerView;
// The overlay over the scene view record of the full-screen slot: the debug menu.
inline constexpr auto kDrawFullScreenTint = debug_menu::kRunDebugMenuOverlay;

}  // namespace tavo::render::scene_driver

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

namespace tavo::render::scene_driver {

// Tests the current point against the volume in the word and its neighbours and stores the one
// that holds it; the word stays when none does.
inline constexpr vdk::guest::Entry<0x82284F90, void(vdk::GuestPtr<engine::transform::Vector3> from,
                                                    vdk::GuestPtr<engine::transform::Vector3> to,
                                                    vdk::GuestPtr<vdk::be_u32> volume)>
    kTrackVolumeForPoint;

// ---- Functions without a known guest entry ---------------------------------------------------

// The address of the volume's minimum (maximum) corner.
vdk::GuestPtr<engine::transform::Vector3> GetVolumeMinCornerAddress(vdk::GuestPtr<Volume> volume);
vdk::GuestPtr<engine::transform::Vector3> GetVolumeMaxCornerAddress(vdk::GuestPtr<Volume> volume);

// ---- Entries -----------------------------------------------------------------------------------

// Non-zero when the point (three floats at point) lies between the bounds record's minimum
// (+0x60) and maximum (+0x6C) corners on all three axes.
inline constexpr vdk::guest::Entry<0x82284D68, uint32_t(uint32_t point, uint32_t bounds)>
    kPointInVolume;
// The volume of the list from first that contains the point (three floats at point), or 0.
inline constexpr vdk::guest::Entry<0x82284E18, uint32_t(uint32_t first, uint32_t point)>
    kFindVolumeForPoint;

// Copy a volume object's bounds minimum (+96) and maximum (+108) into out.
inline constexpr vdk::guest::Entry<0x82284C48, void(uint32_t volume, uint32_t out)>
    kGetVolumeBoundsMin;
inline constexpr vdk::guest::Entry<0x82284C68, void(uint32_t volume, uint32_t out)>
    kGetVolumeBoundsMax;

// 1 when the value is among the registered values, 0 when not (or none are registered).
uint32_t IsValueRegistered(uint32_t value);

}  // namespace tavo::render::scene_driver

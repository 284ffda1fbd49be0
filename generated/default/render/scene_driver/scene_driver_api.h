// The scene drawing driver's volumes: what other subsystems call.
#pragma once

#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "render/scene_driver/scene_driver_records.h"

namespace tavo::render::scene_driver {

// ---- Functions without a known guest entry ---------------------------------------------------

// The address of the volume's minimum (maximum) corner.
vdk::GuestPtr<engine::transform::Vector3> GetVolumeMinCornerAddress(vdk::GuestPtr<Volume> volume);
vdk::GuestPtr<engine::transform::Vector3> GetVolumeMaxCornerAddress(vdk::GuestPtr<Volume> volume);

}  // namespace tavo::render::scene_driver

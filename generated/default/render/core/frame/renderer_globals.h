// The renderer-wide globals the frame steps read, by their homes: the device and the frame
// surfaces (device_records.h), the screen rectangles and drops (screen_pass_records.h) and the
// render-state and texture-stage caches of the geometry subsystem.
#pragma once

#include "render/core/device/device_records.h"
#include "render/core/screen/screen_pass_records.h"
#include "render/geometry/state_cache/state_cache_records.h"

namespace tavo::render::core {

using geometry::kRenderStateCache;
using geometry::kTextureStageCache;
using geometry::kTextureStageCount;

}  // namespace tavo::render::core

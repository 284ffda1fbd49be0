// The scene render passes' globals.
#pragma once

#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "render/resources/render_conditions_records.h"

namespace tavo::render::passes {

// The device flag of the passes, read once (resources::CachedDeviceFlag).
inline constexpr vdk::GuestPtr<resources::CachedDeviceFlag> kCachedRenderFlagB{
    placed::kCachedRenderFlagB.first};
static_assert(sizeof(resources::CachedDeviceFlag) <= placed::kCachedRenderFlagB.size);

}  // namespace tavo::render::passes

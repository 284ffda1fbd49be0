// The scene render passes' globals.
#pragma once

#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "render/materials/materials_records.h"

namespace tavo::render::passes {

// The device flag of the passes, read once (materials::CachedDeviceFlag).
inline constexpr vdk::GuestPtr<materials::CachedDeviceFlag> kCachedRenderFlagB{
    placed::kCachedRenderFlagB.first};
static_assert(sizeof(materials::CachedDeviceFlag) <= placed::kCachedRenderFlagB.size);

}  // namespace tavo::render::passes

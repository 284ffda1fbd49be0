// The render-parameter instances' globals: the shared scalar handed to every instance fill.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::core {

// Parameter vectors (four floats each) of a render-parameter instance.
inline constexpr uint32_t kDrawParamVectorCount = 151;

// The scalar every instance fill reads by address; the per-object render effect sets it.
inline constexpr vdk::GuestPtr<vdk::be_f32> kDrawParamScalar{placed::kDrawParamScalar.first};
static_assert(sizeof(vdk::be_f32) <= placed::kDrawParamScalar.size);

}  // namespace tavo::render::core

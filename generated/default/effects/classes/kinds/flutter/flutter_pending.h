// Globals owned by the fountain kinds that the flutter fountain uses before the owner's header is
// in; replaced by the owner's names.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::effects::classes {

// The fountain emitter the kinds 2, 6, 7 and 19 share (owner: the fountain kinds): the position
// and direction of the last set-up request of any of them, four floats each.
inline constexpr vdk::GuestPtr<engine::transform::Vector4> kFountainEmitterPosition{0x82C18390};
inline constexpr vdk::GuestPtr<engine::transform::Vector4> kFountainEmitterDirection{0x82C18380};

}  // namespace tavo::effects::classes

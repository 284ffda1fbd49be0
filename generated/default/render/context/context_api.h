// The render context's lights: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "render/context/context_records.h"

namespace tavo::render::context {

// ---- Functions without a known guest entry ---------------------------------------------------

// Stores the low byte of value in the light's list flags.
void SetLightFlagByte(vdk::GuestPtr<Light> light, uint32_t value);

}  // namespace tavo::render::context

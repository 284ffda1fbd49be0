// The renderer core: what other subsystems call.
#pragma once

#include <cstdint>

#include "render/core/core_records.h"

namespace tavo::render::core {

// ---- Functions without a known guest entry ---------------------------------------------------

// Stores the three floats of the level settings, in the order given (the level render settings
// reader calls it with the values in the order it read them).
void SetLevelSettingsTriple(float a, float b, float c);

}  // namespace tavo::render::core

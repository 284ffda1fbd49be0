// The steps the two sheet puffs share (islands of the sparks folder).
#pragma once

#include <cstdint>

namespace tavo::effects::behaviours {

// The set-up of both puffs: spin rate and duration drawn, the base fields, the drifting puff's
// direction (direction 0: none, the standing puff), then the size drawn with size_scale.
void StartSheetPuff(uint32_t object, uint32_t position, uint32_t material, uint32_t direction,
                    float size_scale);
// The sheet cell for the puff's age; finishes it (false) once the age is not below its duration.
bool AdvanceSheetPuff(uint32_t object);

}  // namespace tavo::effects::behaviours

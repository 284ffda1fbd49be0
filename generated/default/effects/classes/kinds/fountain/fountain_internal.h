// What the fountain kinds (2, 19 and 6) share: the capped time step, the floor and cone test,
// and the emitter copy every set-up makes first.
#pragma once

#include <cstdint>

namespace tavo::effects::classes {

// The effect time step, cut to the fountains' limit (a NaN step passes unchanged).
float CappedTimeStep();

// Whether a particle moved to (x, y, z) is thrown again: below the floor, or with its unit
// offset from the emitter pointing out of the emitter direction's cone (cosine below the limit).
bool LeftTheFountain(float x, float y, float z, float floor, float cone_limit);

// The four position words and the four direction words into the emitter globals.
void CopyEmitter(uint32_t position, uint32_t direction);

}  // namespace tavo::effects::classes

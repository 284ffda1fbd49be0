// What the fountain kinds (2, 19 and 6) share: the capped time step, the floor and cone test,
// the emitter copy every set-up makes first and the set-ups' common start.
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

// The common start of the fountain set-ups: the emitter copied; refused (0) while a fountain of
// the kind runs; then an array of count elements of element_size bytes started in the record
// (0 when refused), the floor set floor_drop below the emitter, the fade and shrink rates 0, the
// width F[0x8200F470] and the height given. Returns the array's address.
uint32_t StartFountain(uint32_t kind, uint32_t instance, uint32_t position, uint32_t direction,
                       uint32_t count, uint32_t element_size, float floor_drop, float height);

}  // namespace tavo::effects::classes

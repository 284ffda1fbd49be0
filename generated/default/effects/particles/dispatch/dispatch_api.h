// The effect dispatcher: the one entry through which the game asks for a visual effect
// (kSpawnEffect), its table and its recipes.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/particles/dispatch/dispatch_records.h"

namespace tavo::effects::particles {

// Runs effect id at the position with the second vector, the material and the scale: ids 1 to
// 67 by the dispatch table (a recipe, an emitter, or the shared emitter), 0 and 68 to 9999 by
// the shared emitter, 10000 and up as behaviour id - 10000. While the game is paused or the
// engine held only ids 50, 110, 120, 125, 4600 and 4601 (and the behaviours) pass. An id-50
// request arms the spawn parameters for the next request. No result.
inline constexpr vdk::guest::Entry<0x821949C0, void(int32_t id, uint32_t position,
                                                    uint32_t direction, int32_t extra, float scale)>
    kSpawnEffect;
void SpawnEffect(int32_t id, uint32_t position, uint32_t direction, int32_t material, float scale);

// The first effect id the behaviour factory serves (behaviour id = effect id - this).
inline constexpr uint32_t kBehaviourIdBase = 10000;
// The number of ids the dispatch table serves (ids 1 to 67).
inline constexpr uint32_t kDispatchTableSize = 67;

}  // namespace tavo::effects::particles

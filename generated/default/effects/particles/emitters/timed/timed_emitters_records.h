// The timed emitters' own globals: their next emission times, in the port's placed data (zero at
// start: the first request emits at once).
#pragma once

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "effects/particles/particles_records.h"
#include "placed_globals.h"

namespace tavo::effects::particles {

inline constexpr vdk::GuestPtr<vdk::be_f32> kTimedDirectedNextTime{
    placed::kTimedEmitterTimes.first};
inline constexpr vdk::GuestPtr<vdk::be_f32> kTimedScatterNextTime{placed::kTimedEmitterTimes.first +
                                                                  4};
static_assert(placed::kTimedEmitterTimes.size == 8);

// The two vectors an emitter builds on its guest stack for one particle and hands to the spawn,
// which copies them.
struct SpawnVectors {
  Vector3 position;  // +0
  Vector3 vector;    // +12 velocity, target or second point
};
VDK_RECORD_SIZE(SpawnVectors, 24);
VDK_RECORD_OFFSET(SpawnVectors, vector, 12);

}  // namespace tavo::effects::particles

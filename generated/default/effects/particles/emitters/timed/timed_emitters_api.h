// The timed emitters: at most one particle per interval of the effect clock, however often they
// are requested, and the schedule rule they share with the rate-limited puffs.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "effects/particles/emitters/timed/timed_emitters_records.h"

namespace tavo::effects::particles {

// The timed scatter particle of effect ids 1204 and 7000 (reached through the shared emitter):
// position in r3, direction in r4 (not read), material in r5, scale in f1 (not read). Also
// EmitTimedScatterParticle.
inline constexpr vdk::guest::Entry<0x82190010, void(uint32_t position, uint32_t direction,
                                                    uint32_t material, float scale)>
    kEmitEffect1204;
inline constexpr auto kEmitTimedScatterParticle = kEmitEffect1204;

// The timed directed particle of effect id 28 (run by the effect dispatcher): one particle
// thrown from around the position along the direction, sized by the scale.
void EmitTimedDirectedParticle(uint32_t position, uint32_t direction, uint32_t material,
                               float scale);

// The schedule of one timed emitter: reads the effect clock into the effect time; restarts the
// schedule at the present clock while the reset word is set or the next time is zero (a NaN is
// not zero); then returns false while the clock is below the next time, or moves the next time
// to interval + clock and returns true. Missed intervals are not made up.
bool TakeScheduledEmission(vdk::GuestPtr<vdk::be_f32> next_time, float interval);

}  // namespace tavo::effects::particles

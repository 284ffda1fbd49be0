// One effects frame of one particle: its motion, the ground splash, the size and alpha programs,
// then the draw while the record has not expired. Expiry only sets the ended flag; the pool's
// compaction frees the record later.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/particles/particles_records.h"
#include "effects/particles/step/step_api.h"
#include "effects/particles/step/step_internal.h"
#include "effects/particles/draw/draw_api.h"

namespace tavo::effects::particles {

void DrawParticleRecord(uint32_t index, uint32_t view) {
  vdk::guest::Enter(kDrawParticleRecord);
  // The pool holds 800 records; an index past it would step memory that is no record.
  if (index >= kParticleCapacity) return;
  ParticleRecord& particle = kParticlePool[index];
  const ParticleFrame frame{*kEffectFrameDelta, *kEffectTime, *kEffectClockTicksPrevious,
                            *kSplashMaterial};
  MoveParticle(particle, frame);
  RunParticlePrograms(particle, frame);
  if ((particle.kind & kExpiredFlag) == 0) kDrawParticleRecordInView(index, view);
}
VDK_GUEST_FUNCTION(kDrawParticleRecord, DrawParticleRecord);

}  // namespace tavo::effects::particles

// The timed emitters of effect ids 28 and 1204 (and 7000): one particle per interval of the effect
// clock, the schedule restarting at the present clock after a level reset.
#include <vdk/guest/guest.h>

#include "effects/particles/clock/clock_api.h"
#include "effects/particles/emitters/timed/timed_emitters_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/particles_tuning.h"
#include "effects/particles/pool/pool_api.h"
#include "effects/particles/random_draws.h"
#include "image_constants.h"

namespace tavo::effects::particles {
namespace {

inline constexpr uint32_t kTimedDirectedKind = 0x0008700B;
inline constexpr uint32_t kTimedScatterKind = 0x00003014;

}  // namespace

bool TakeScheduledEmission(vdk::GuestPtr<vdk::be_f32> next_time, float interval) {
  const float now = kComputeEffectTime();
  *kEffectTime = now;
  const float unset = *image::kZero;
  if (*kSpawnContextWord != 0 || static_cast<float>(*next_time) == unset) *next_time = now;
  if (now < static_cast<float>(*next_time)) return false;
  *next_time = interval + now;
  return true;
}

void EmitTimedDirectedParticle(uint32_t position, uint32_t direction, uint32_t material,
                               float scale) {
  vdk::guest::Enter<"EmitTimedDirectedParticle">();
  if (!TakeScheduledEmission(kTimedDirectedNextTime, tuning::Value(tuning::kE23))) return;
  const vdk::GuestPtr<Vector3> p(position);
  const vdk::GuestPtr<Vector3> d(direction);
  const float e9 = tuning::Value(tuning::kE9);
  const float e10 = tuning::Value(tuning::kE10);
  const float e22 = tuning::Value(tuning::kE22);
  const float e25 = tuning::Value(tuning::kE25);
  vdk::guest::StackLocal<SpawnVectors> local;
  local->position.x = p->x + vdk::ppc::Fmadd(d->x, e10, Draw(e10, -e22));
  local->position.y = p->y + vdk::ppc::Fmadd(d->y, e10, Draw(e10, -e22));
  local->position.z = p->z + vdk::ppc::Fmadd(d->z, e10, Draw(-tuning::Value(tuning::kE13)));
  // From E9 x s upward over (E38 - E9) x s, the product E9 x s rounded once and used twice.
  const float low = e9 * scale;
  const float size = Draw(tuning::Value(tuning::kE38) * scale - low, low);
  local->vector.x = Draw(e25, -e9);
  local->vector.y = Draw(e25, -e9);
  local->vector.z = Draw(tuning::Value(tuning::kE2), tuning::Value(tuning::kE40));
  kWriteParticle(kTimedDirectedKind, local.address(),
                 local.address() + offsetof(SpawnVectors, vector), tuning::Value(tuning::kE8), size,
                 size, material);
}

void EmitEffect1204(uint32_t position, uint32_t /*direction*/, uint32_t material, float /*scale*/) {
  vdk::guest::Enter(kEmitEffect1204);
  const float e7 = tuning::Value(tuning::kE7);
  if (!TakeScheduledEmission(kTimedScatterNextTime, e7)) return;
  const vdk::GuestPtr<Vector3> p(position);
  const float e26 = tuning::Value(tuning::kE26);
  vdk::guest::StackLocal<SpawnVectors> local;
  local->position.x = p->x;
  local->position.y = p->y;
  local->position.z = Span(e26);  // from 0 up: the height does not use the position's z
  local->vector.x = Span(e26);
  local->vector.y = Draw(tuning::Value(tuning::kE10), tuning::Value(tuning::kE30));
  local->vector.z = Draw(tuning::Value(tuning::kE47), e7);
  const float width = Draw(tuning::Value(tuning::kE46), tuning::Value(tuning::kE25));
  const uint32_t record = kWriteParticle(kTimedScatterKind, local.address(),
                                         local.address() + offsetof(SpawnVectors, vector), e7,
                                         width, width * e7, material);
  if (record == 0) return;
  const vdk::GuestPtr<ParticleRecord> r(record);
  r->width_rate = e7;
  r->axis2.x = r->size_scale;              // the size scale the spawn copied in
  r->user_word = *kSpawnOverrideMaterial;  // the parameter block's word
  r->axis2.y = tuning::Value(tuning::kE27);
}
VDK_GUEST_FUNCTION(kEmitEffect1204, EmitEffect1204);

}  // namespace tavo::effects::particles

// The two rate-limited puffs (effect ids 67 and 83): at most one particle per interval of effect
// time each, with independent next times.
#include <vdk/guest/guest.h>

#include "effects/particles/emitters/direct/direct_emitters_api.h"
#include "effects/particles/emitters/timed/timed_emitters_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/pool/pool_api.h"
#include "effects/particles/random_draws.h"
#include "image_constants.h"

namespace tavo::effects::particles {
namespace {

using vdk::ppc::Fmadd;

// Each emitter first asks TakeScheduledEmission whether its interval allows a particle, and on a
// refusal leaves before drawing or spawning. Otherwise it fills the position half of a
// SpawnVectors local from the position, the scaled offset and its own jitter. WritePuff then adds
// the velocity and size and spawns the particle, so the position must be complete before it is
// called. The next-time slots are the state that carries over between calls.
inline constexpr uint32_t kPuffKind = 0x000A700B;
inline constexpr uint32_t kPuffAltKind = 0x00087007;

float F(vdk::GuestPtr<vdk::be_f32> constant) {
  return *constant;
}

// The puffs' common tail: a size from lo = s x low upward to s x high, the velocity's three
// draws, and the spawn.
void WritePuff(vdk::guest::StackLocal<SpawnVectors>& local, uint32_t kind, float scale, float low,
               float high, uint32_t material) {
  // With scale 2, low 3 and high 5, lo is 6 and the range is 10 - 6 = 4, so sizes start at 6 and
  // reach towards 10.
  const float lo = scale * low;
  const float size = Draw(scale * high - lo, lo);
  // One draw per statement fixes the order x, y, z. The size is drawn before them.
  local->vector.x = Draw(F(image::kImageFloat93AC), -F(image::kImageFloat5D9C));
  local->vector.y = Draw(F(image::kImageFloat93AC), -F(image::kImageFloat5D9C));
  local->vector.z = Draw(F(image::kTwo), F(image::kImageFloatF464));
  // The scale affects the size only; the duration argument is the same constant for both puffs.
  // One size serves as width and height, which keeps the puff square.
  kWriteParticle(kind, local.address(), local.address() + offsetof(SpawnVectors, vector),
                 F(image::kHalf), size, size, material);
}

}  // namespace

void EmitRateLimitedPuff(uint32_t position, uint32_t offset, uint32_t material, float scale) {
  vdk::guest::Enter(kEmitRateLimitedPuff);
  if (!TakeScheduledEmission(kEmitterRateNextTime, F(image::kImageFloat9394))) return;
  const vdk::GuestPtr<Vector3> p(position);
  const vdk::GuestPtr<Vector3> d(offset);
  const float two = F(image::kTwo);
  // This constant does two jobs in x and y: it is the range of the jitter draw and the factor on
  // the caller's offset. Changing it alters both.
  const float reach = F(image::kImageFloat5DA4);
  const float centre = F(image::kImageFloat9390);
  vdk::guest::StackLocal<SpawnVectors> local;
  // The jitter is doubled and the offset is not: a draw of 1 with d.x = 0 puts the particle at p.x
  // + 2.
  local->position.x = Fmadd(Draw(reach, -centre), two, d->x * reach) + p->x;
  local->position.y = Fmadd(Draw(reach, -centre), two, d->y * reach) + p->y;
  local->position.z =
      Fmadd(Draw(-F(image::kImageFloat5DCC)), two, d->z * reach) + p->z;  // no range factor
  WritePuff(local, kPuffKind, scale, F(image::kImageFloat56A4), F(image::kImageFloatF470),
            material);
}
VDK_GUEST_FUNCTION(kEmitRateLimitedPuff, EmitRateLimitedPuff);

void EmitRateLimitedPuffAlt(uint32_t position, uint32_t offset, uint32_t material, float scale) {
  vdk::guest::Enter(kEmitRateLimitedPuffAlt);
  // Uses the same interval constant as EmitRateLimitedPuff but its own slot; sharing one slot
  // would let either puff hold back the other.
  if (!TakeScheduledEmission(kEmitterRateNextTimeAlt, F(image::kImageFloat9394))) return;
  const vdk::GuestPtr<Vector3> p(position);
  const vdk::GuestPtr<Vector3> d(offset);
  const float two = F(image::kTwo);
  // Here the two roles are split: reach scales only the offset, while range feeds the x and y
  // draws.
  const float reach = F(image::kImageFloat5DCC);
  const float range = F(image::kImageFloat9390);
  vdk::guest::StackLocal<SpawnVectors> local;
  local->position.x = Fmadd(Draw(range, -two), two, d->x * reach) + p->x;
  local->position.y = Fmadd(Draw(range, -two), two, d->y * reach) + p->y;
  // range serves a second time as a fixed drop, so a change to the horizontal jitter also moves
  // the puff vertically.
  local->position.z = Fmadd(d->z, reach, p->z) - range;  // no random term
  WritePuff(local, kPuffAltKind, scale, F(image::kImageFloat5D9C), F(image::kImageFloatF41C),
            material);
}
VDK_GUEST_FUNCTION(kEmitRateLimitedPuffAlt, EmitRateLimitedPuffAlt);

}  // namespace tavo::effects::particles

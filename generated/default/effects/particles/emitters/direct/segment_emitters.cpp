// The emitters the shared emitter runs for effect ids 72 and 2021 (particles on a segment), and
// the default-override particle.
#include <vdk/guest/guest.h>

#include "effects/particles/emitters/direct/direct_emitters_api.h"
#include "effects/particles/emitters/timed/timed_emitters_records.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/pool/pool_api.h"
#include "effects/particles/random_draws.h"
#include "image_constants.h"

namespace tavo::effects::particles {
namespace {

using vdk::ppc::Fmadd;

// Spawns particles whose vector argument is, for the two segment emitters, the far end of the
// segment, and for the default-override emitter a drawn velocity. Positions and vectors are
// gathered in a SpawnVectors local and passed to kWriteParticle by guest address. Two of the
// emitters then patch the returned record, after checking that there is one. The default-override
// emitter also rewrites the shared override block and material, which keep those values after the
// call.
inline constexpr uint32_t kSegmentPointKind = 0x00005400;
inline constexpr uint32_t kSegmentKind = 0x7000F000;
inline constexpr uint32_t kDefaultOverrideKind = 0x0000C014;
inline constexpr int kSegmentPointCount = 3;

float F(vdk::GuestPtr<vdk::be_f32> constant) {
  return *constant;
}

}  // namespace

void EmitAlongSegment(uint32_t position, uint32_t end_point, uint32_t material, float scale) {
  vdk::guest::Enter(kEmitAlongSegment);
  const vdk::GuestPtr<Vector3> p(position);
  const vdk::GuestPtr<Vector3> d(end_point);
  vdk::guest::StackLocal<SpawnVectors> local;
  // Holds the end point itself, not the difference from the position. Nothing in the loop writes
  // it, so one copy serves all three particles.
  local->vector = *d;
  for (int n = 0; n < kSegmentPointCount; ++n) {
    // One u for all axes keeps the point on the line through both ends: from p.x = 10 to d.x = 20,
    // u = 0.25 gives 12.5. Separate draws would scatter the points off it.
    const float u = Draw(F(image::kImageFloatF40C), F(image::kImageFloat9394));
    local->position.x = Fmadd(d->x - p->x, u, p->x);
    local->position.y = Fmadd(d->y - p->y, u, p->y);
    local->position.z = Fmadd(d->z - p->z, u, p->z);
    const float size = Draw(F(image::kImageFloat9388), F(image::kImageFloat5D9C));
    // The scale is the duration argument here; it changes neither the count nor the size.
    kWriteParticle(kSegmentPointKind, local.address(),
                   local.address() + offsetof(SpawnVectors, vector), scale, size, size, material);
  }
}
VDK_GUEST_FUNCTION(kEmitAlongSegment, EmitAlongSegment);

// Spawns a single particle that carries both ends of the segment, the start as its position and
// the end as its vector.
void EmitSegmentParticle(uint32_t position, uint32_t end_point, uint32_t material,
                         float /*scale*/) {
  vdk::guest::Enter(kEmitSegmentParticle);
  vdk::guest::StackLocal<SpawnVectors> local;
  local->position = *vdk::GuestPtr<Vector3>(position);
  local->vector = *vdk::GuestPtr<Vector3>(end_point);
  const float width = F(image::kImageFloat56A0);
  const uint32_t record = kWriteParticle(kSegmentKind, local.address(),
                                         local.address() + offsetof(SpawnVectors, vector),
                                         F(image::kTwo), width, width, material);
  if (record == 0) return;
  // The writer takes no alpha argument, so the value is stored in the record afterwards.
  vdk::GuestPtr<ParticleRecord>(record)->alpha = *image::kImageFloat99EC;
}
VDK_GUEST_FUNCTION(kEmitSegmentParticle, EmitSegmentParticle);

// Unlike EmitOverrideBurst it does not look at the override flag: the fields are overwritten on
// every call, and whatever the block held before is lost.
void EmitWithDefaultOverrides(uint32_t position, uint32_t material) {
  vdk::guest::Enter(kEmitWithDefaultOverrides);
  const vdk::GuestPtr<SpawnOverrideParams> o = kSpawnOverrideParams;
  o->a.x = *image::kOne;
  o->a.y = *image::kOne;
  o->a.z = *image::kOne;
  o->b.x = *image::kOne;
  o->b.z = *image::kOne;
  o->b.y = *image::kColourByteScale;
  o->scalar = *image::kZero;
  *kSpawnOverrideMaterial = material;
  const vdk::GuestPtr<Vector3> p(position);
  const float spread = F(image::kImageFloat93AC);
  const float half_range = F(image::kImageFloat9390);
  vdk::guest::StackLocal<SpawnVectors> local;
  local->position.x = p->x;
  local->position.y = p->y;
  // The factors a.y, a.z and a.x are read from the block, so the stores above have to come first.
  // As ones they leave the drawn values unchanged.
  local->position.z = Fmadd(Draw(spread, -F(image::kImageFloat5D9C)), o->a.y, p->z);
  // The factors are crossed: a.z belongs to the x speed and a.x to the y speed, as in
  // EmitColumnBurst.
  local->vector.x = Span(F(image::kImageFloat9990)) * static_cast<float>(o->a.z);
  local->vector.y = Draw(half_range, F(image::kImageFloat9B40)) * static_cast<float>(o->a.x);
  local->vector.z = Draw(F(image::kImageFloatF490), spread) * half_range;
  const float width = Draw(F(image::kImageFloatF490), spread) * half_range;
  // Width is random while the height is the fixed spread. Only the width gets a growth rate below.
  const uint32_t record = kWriteParticle(kDefaultOverrideKind, local.address(),
                                         local.address() + offsetof(SpawnVectors, vector),
                                         F(image::kHalf), width, spread, material);
  if (record == 0) return;
  // The override fields are read back from the record just stored.
  const vdk::GuestPtr<ParticleRecord> r(record);
  r->width_rate = o->b.z;
  r->alpha = o->b.y;
  r->alpha_rate = F(image::kColourByteScale) / static_cast<float>(o->b.x);
  r->user_word = *kSpawnOverrideMaterial;
  // Keeps the drawn x speed in the record as well, so it must be read from the same local that was
  // passed to the spawn.
  r->axis2.x = local->vector.x;
  const float lift = static_cast<float>(o->scalar) + F(image::kImageFloat9BD0);
  // Negative sums are held at zero: a lift of -3 is stored as 0, a lift of 2 stays 2.
  if (F(image::kZero) > lift) {
    r->axis2.y = *image::kZero;
  } else {
    r->axis2.y = lift;
  }
}
VDK_GUEST_FUNCTION(kEmitWithDefaultOverrides, EmitWithDefaultOverrides);

}  // namespace tavo::effects::particles

// The fountains of kinds 2 and 19: one set-up for both, and one update per kind that differ only
// in the constants of the throw.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/classes/classes_api.h"
#include "effects/classes/classes_records.h"
#include "effects/classes/kinds/element_arrays.h"
#include "effects/classes/kinds/fountain/fountain_api.h"
#include "effects/classes/kinds/fountain/fountain_internal.h"
#include "effects/classes/kinds/fountain/fountain_records.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/random_draws.h"
#include "image_constants.h"

namespace tavo::effects::classes {

namespace {

using engine::transform::Vector4;
using particles::Draw;
using particles::Spread;
using vdk::guest::At;
using vdk::ppc::Fmadd;

// The constants of a rethrow: the reach (a), the horizontal and vertical speeds, and the cone.
struct ThrowConstants {
  // Sets the centre distance of a throw and is also handed to the spread draws, so one reach value
  // governs both in Rethrow.
  float reach_range;
  float reach_base;
  float speed_range;
  float speed_offset;  // added to vx and vy
  float rise_range;
  float rise_offset;  // subtracted from vz
  float cone_limit;
};

// The initialiser is positional over seven floats, so two swapped entries would still compile. The
// speed and rise ranges come from the same image constant.
ThrowConstants Kind2Throw() {
  return {*image::kImageFloat9C1C, *image::kImageFloat91D4, *image::kImageFloat940C, *image::kHalf,
          *image::kImageFloat940C, *image::kImageFloat9C2C, *image::kImageFloat9C60};
}

// The speed offset is negated here because Rethrow hands it to Draw as it stands, whereas it
// negates the rise offset itself. Only the cone limit is shared with kind 2.
ThrowConstants Kind19Throw() {
  return {*image::kImageFloatFE94,  *image::kImageFloat9398, *image::kImageFloat9398,
          -*image::kImageFloat539C, *image::kImageFloat91D0, *image::kImageFloat9A2C,
          *image::kImageFloat9C60};
}

// A particle thrown again from the emitter: seven draws, in this order.
void Rethrow(EffectParticle& particle, const Vector4& p, const Vector4& d,
             const ThrowConstants& k) {
  // The reach comes first because the three spreads depend on it. Separate statements keep the
  // draws in a fixed order, which a single expression would not guarantee.
  const float a = Draw(k.reach_range, k.reach_base);
  const float u1 = Spread(a);
  const float u2 = Spread(a);
  const float u3 = Spread(a);
  // With emitter x 10, direction x 0.5, reach 4 and spread 1, the new x is 0.5 * 4 + 10 + 1 = 13.
  particle.position.x = Fmadd(d.x, a, p.x) + u1;
  particle.position.y = Fmadd(d.y, a, p.y) + u2;
  particle.position.z = Fmadd(d.z, a, p.z) + u3;
  particle.alpha = *image::kImageFloat9DB8;
  // This field holds the particle's velocity, not a unit vector; the emitter's direction has no
  // part in it.
  particle.direction.x = Draw(k.speed_range, k.speed_offset);
  particle.direction.y = Draw(k.speed_range, k.speed_offset);
  particle.direction.z = Draw(k.rise_range, -k.rise_offset);
}

void UpdateFountain(uint32_t instance, const ThrowConstants& k) {
  auto& record = At<EffectInstance>(instance);
  const ElementArray<EffectParticle> particles = OpenElementArray<EffectParticle>(record);
  if (!particles.resolved) return;
  const float dt = CappedTimeStep();
  // The speed lost in this step, already multiplied by the time, so it is subtracted from vz as it
  // is.
  const float g = *image::kImageFloatF424 * dt;
  const Vector4& p = *kFountainEmitterPosition;
  const Vector4& d = *kFountainEmitterDirection;
  // The bound is evaluated on every pass: a count of 50 over an array holding 40 stops after index
  // 39.
  for (uint32_t i = 0; i < LiveElementBound(record, particles); ++i) {
    auto& particle = particles.first[i];
    if ((particle.hidden & kEffectElementDead) != 0) continue;
    // The fall is applied before the move, so z advances by the new speed: vz 2, g 0.5 and dt 0.1
    // give vz 1.5 and a step of 0.15.
    const float vz = particle.direction.z - g;
    particle.direction.z = vz;
    const float x = Fmadd(particle.direction.x, dt, particle.position.x);
    const float y = Fmadd(particle.direction.y, dt, particle.position.y);
    const float z = Fmadd(vz, dt, particle.position.z);
    particle.position.x = x;
    particle.position.y = y;
    particle.position.z = z;
    // The floor is the height stored at set-up and does not follow a moved emitter here, while the
    // cone test and the new throw use the current one.
    if (LeftTheFountain(x, y, z, record.value_6c, k.cone_limit)) Rethrow(particle, p, d, k);
  }
}

}  // namespace

float CappedTimeStep() {
  const float step = *particles::kEffectFrameDelta;
  const float limit = *image::kImageFloatFE90;
  return step > limit ? limit : step;
}

// A height equal to the floor still counts as inside. For an offset of (3, 0, 4) the length is 5,
// and a direction of (0, 0, 1) gives a cosine of 0.8, which is out for a limit of 0.9. The
// direction is used as stored, so it must have unit length for this to be a cosine.
bool LeftTheFountain(float x, float y, float z, float floor, float cone_limit) {
  if (z < floor) return true;
  const Vector4& p = *kFountainEmitterPosition;
  const Vector4& d = *kFountainEmitterDirection;
  const float dx = x - p.x;
  const float dy = y - p.y;
  const float dz = z - p.z;
  const float length = std::sqrt(Fmadd(dz, dz, Fmadd(dy, dy, dx * dx)));
  const float w = *image::kOne / length;
  // A particle exactly at the emitter gives a NaN cosine, which never compares below the limit.
  const float c = Fmadd(d.z, dz * w, Fmadd(d.y, dy * w, d.x * (dx * w)));
  return c < cone_limit;
}

void CopyEmitter(uint32_t position, uint32_t direction) {
  // Word copies: the four floats go over as they are, NaN patterns included. Each source is read
  // whole before its global changes (a caller may pass the other global).
  uint32_t p[4];
  uint32_t d[4];
  for (uint32_t k = 0; k < 4; ++k) {
    p[k] = At<vdk::be_u32>(position + 4 * k);
    d[k] = At<vdk::be_u32>(direction + 4 * k);
  }
  for (uint32_t k = 0; k < 4; ++k) {
    At<vdk::be_u32>(kFountainEmitterPosition.address() + 4 * k) = p[k];
    At<vdk::be_u32>(kFountainEmitterDirection.address() + 4 * k) = d[k];
  }
}

uint32_t StartFountain(uint32_t kind, uint32_t instance, uint32_t position, uint32_t direction,
                       uint32_t count, uint32_t element_size, float floor_drop, float height) {
  // Must come before the refusals below, since a running fountain learns of the new emitter only
  // through these globals.
  CopyEmitter(position, direction);
  // A running fountain of the kind (even one ended this frame) keeps going at the new emitter.
  if (kFindEffectInstance(kind) != 0) return 0;

  auto& record = At<EffectInstance>(instance);
  const uint32_t array = StartElementArray(record, count, count, element_size);
  if (array == 0) return 0;

  // The global already holds this request's position: an emitter at height 100 with a drop of 30
  // puts the floor at 70.
  record.value_6c = kFountainEmitterPosition->z - floor_drop;
  record.fade_rate = *image::kZero;
  record.width = *image::kImageFloatF470;
  record.height = height;
  record.shrink_rate = *image::kZero;
  return array;
}

uint32_t SetupFountain(uint32_t kind, uint32_t instance, uint32_t position, uint32_t direction,
                       uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float,
                       float, float, uint32_t, uint32_t count) {
  vdk::guest::Enter(kSetupFountain);
  const vdk::GuestPtr<EffectParticle> particles{
      StartFountain(kind, instance, position, direction, count, sizeof(EffectParticle),
                    *image::kImageFloat93C0, *image::kOne)};
  if (particles.address() == 0) return 0;

  // The first throw reads the caller's vectors, whereas later throws read the emitter globals.
  const auto& p = At<Vector4>(position);
  const auto& d = At<Vector4>(direction);
  for (uint32_t i = 0; i < count; ++i) {
    auto& particle = particles[i];
    // Six draws per particle, one fewer than Rethrow, because the height gets a fixed offset
    // instead of a spread.
    const float a = Draw(*image::kImageFloat9BD0, *image::kImageFloat91D4);
    const float u1 = Spread(a);
    const float u2 = Spread(a);
    particle.position.x = Fmadd(d.x, a, p.x) + u1;
    particle.position.y = Fmadd(d.y, a, p.y) + u2;
    particle.position.z = Fmadd(d.z, a, p.z) + *image::kImageFloat91A0;
    particle.alpha = *image::kImageFloat9DB8;
    // These ranges do not depend on the kind, so kinds 2 and 19 start alike and differ only once
    // particles are thrown again.
    particle.direction.x = Draw(*image::kImageFloat91D4, *image::kImageFloatFE8C);
    particle.direction.y = Draw(*image::kImageFloat91D4, *image::kImageFloatFE8C);
    particle.direction.z = Draw(*image::kImageFloat940C, -*image::kImageFloat9C2C);
    // Clears the dead bit, without which UpdateFountain would skip the particle.
    particle.hidden = 0;
  }
  return 1;
}
VDK_GUEST_FUNCTION(kSetupFountain, SetupFountain);

void UpdateFountainKind2(uint32_t instance) {
  vdk::guest::Enter(kUpdateFountainKind2);
  UpdateFountain(instance, Kind2Throw());
}
VDK_GUEST_FUNCTION(kUpdateFountainKind2, UpdateFountainKind2);

void UpdateFountainKind19(uint32_t instance) {
  vdk::guest::Enter(kUpdateFountainKind19);
  UpdateFountain(instance, Kind19Throw());
}
VDK_GUEST_FUNCTION(kUpdateFountainKind19, UpdateFountainKind19);

}  // namespace tavo::effects::classes

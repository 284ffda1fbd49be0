// The weighted fountain of kind 6: up to 200 particles thrown ahead of the emitter, each pulled
// down by its own integer weight, thrown again below a floor that follows the emitter or out of
// its cone. The instance ends only when it is killed.
#include <algorithm>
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
using vdk::ppc::Fnmsub;

// The floor of kind 6: below the emitter's height by a fixed distance.
float WeightedFloor() {
  return kFountainEmitterPosition->z - *image::kImageFloat99DC;
}

// A throw ahead of the emitter O along V: the set-up's (fixed height offset, eight draws) or the
// update's (random height offset, nine draws), in this order.
void Throw(WeightedParticle& particle, const Vector4& o, const Vector4& v, bool random_height) {
  const float reach = Draw(*image::kImageFloat9C1C, *image::kImageFloat91D4);
  const float dx = Spread(reach);
  const float dy = Spread(reach);
  const float dz = random_height ? Spread(reach) : *image::kImageFloat91A0;
  // A 64-bit conversion of which the low word is kept.
  particle.fall_weight =
      static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(Draw(*image::kImageFloat5D9C)));
  particle.spawn_word =
      vdk::ppc::ConvertToInt32TowardZero(Draw(*image::kImageFloat99DC, -*image::kImageFloat91D4));
  particle.position.x = Fmadd(v.x, reach, o.x) + dx;
  particle.position.y = Fmadd(v.y, reach, o.y) + dy;
  particle.position.z = Fmadd(v.z, reach, o.z) + dz;
  particle.alpha = *image::kImageFloat9E50;
  particle.velocity.x = Draw(*image::kImageFloat9A80, -*image::kImageFloat93C0);
  particle.velocity.y = Draw(*image::kImageFloat9A80, -*image::kImageFloat93C0);
  particle.velocity.z = Draw(*image::kImageFloat9A48, -*image::kImageFloat91A0);
}

}  // namespace

uint32_t SetupWeightedFountain(uint32_t kind, uint32_t instance, uint32_t position,
                               uint32_t direction, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                               uint32_t, float, float, float, float, uint32_t, uint32_t count) {
  vdk::guest::Enter(kSetupWeightedFountain);
  const uint32_t n = std::min(count, kWeightedFountainMaxParticles);
  const vdk::GuestPtr<WeightedParticle> particles{
      StartFountain(kind, instance, position, direction, n, sizeof(WeightedParticle),
                    *image::kImageFloat99DC, *image::kImageFloatF470)};
  if (particles.address() == 0) return 0;
  for (uint32_t i = 0; i < n; ++i) {
    // The caller's vectors, read again for every particle.
    Throw(particles[i], At<Vector4>(position), At<Vector4>(direction), false);
    particles[i].flags = 0;
  }
  return 1;
}
VDK_GUEST_FUNCTION(kSetupWeightedFountain, SetupWeightedFountain);

void UpdateWeightedFountain(uint32_t instance) {
  vdk::guest::Enter(kUpdateWeightedFountain);
  auto& record = At<EffectInstance>(instance);
  const ElementArray<WeightedParticle> particles = OpenElementArray<WeightedParticle>(record);
  if (!particles.resolved) return;
  const float t = CappedTimeStep();
  record.value_6c = WeightedFloor();
  const float g = *image::kImageFloat9BE4 * t;
  const uint32_t n = LiveElementBound(record, particles);  // read once
  const Vector4& p = *kFountainEmitterPosition;
  const Vector4& d = *kFountainEmitterDirection;
  for (uint32_t i = 0; i < n; ++i) {
    auto& particle = particles.first[i];
    if ((particle.flags & kEffectElementDead) != 0) continue;
    const float x = Fmadd(particle.velocity.x, t, particle.position.x);
    const float y = Fmadd(particle.velocity.y, t, particle.position.y);
    const float weight = static_cast<float>(static_cast<uint32_t>(particle.fall_weight));
    const float vz = Fnmsub(weight, g, particle.velocity.z);
    const float z = Fmadd(vz, t, particle.position.z);
    particle.position.x = x;
    particle.position.y = y;
    particle.velocity.z = vz;
    particle.position.z = z;
    if (LeftTheFountain(x, y, z, record.value_6c, *image::kImageFloat9388))
      Throw(particle, p, d, true);
  }
}
VDK_GUEST_FUNCTION(kUpdateWeightedFountain, UpdateWeightedFountain);

}  // namespace tavo::effects::classes

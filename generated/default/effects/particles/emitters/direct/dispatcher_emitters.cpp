// The emitters the effect dispatcher runs directly for effect ids 4, 8, 15, 22 and 35.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/math.h>

#include "effects/particles/emitters/direct/direct_emitters_api.h"
#include "effects/particles/emitters/pattern/pattern_emitters_api.h"
#include "effects/particles/emitters/timed/timed_emitters_records.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/pool/pool_api.h"
#include "effects/particles/random_draws.h"
#include "effects/particles/vectors/vectors_api.h"
#include "image_constants.h"

namespace tavo::effects::particles {
namespace {

using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;

// Turns a position, a second guest vector, a material and a scale into one or more kWriteParticle
// calls. Each emitter builds its vectors in guest stack locals, because the writer takes guest
// addresses, and passes them on with a duration-like value, two sizes and the material. The second
// vector changes meaning from one emitter to the next: a set of plain numbers, a direction or a
// far point. Where a record comes back and needs more than the writer's arguments carry, its
// fields are patched afterwards. Globals such as kParticleAnimSpeed and the override block are
// written before the spawn and are not restored.
inline constexpr uint32_t kConfiguredKind = 0x00100705;
inline constexpr uint32_t kSidePairKind = 0x30005100;
inline constexpr uint32_t kSprayKind = 0x00003009;
inline constexpr uint32_t kOverrideBurstKind = 0x0401C010;
inline constexpr uint32_t kLinkKind = 0x4000000A;
inline constexpr int kSprayCount = 8;

float F(vdk::GuestPtr<vdk::be_f32> constant) {
  return *constant;
}

// Gives the guest address of the vector half of a spawn local. The position half is passed as
// local.address() itself, which relies on position being the first member of SpawnVectors.
uint32_t VectorOf(const vdk::guest::StackLocal<SpawnVectors>& local) {
  return local.address() + offsetof(SpawnVectors, vector);
}

// The locals of the link emitter: the unit direction, the two vectors across it, the end point.
struct LinkLocals {
  // These members are handed to guest functions by address, so their layout counts: four vectors
  // of three floats make 4 x 12 = 48 bytes, the size stated below.
  Vector3 unit;
  Vector3 across_a;
  Vector3 across_b;
  Vector3 end;
};
VDK_RECORD_SIZE(LinkLocals, 48);

}  // namespace

// Here the second vector is no direction but three settings: x is the size used for both width and
// height, y the growth rate of both, z the animation speed. The scale goes into the slot that
// EmitSidePair fills with its life.
void EmitConfiguredParticle(uint32_t position, uint32_t second, uint32_t material, float scale) {
  vdk::guest::Enter(kEmitConfiguredParticle);
  const vdk::GuestPtr<Vector3> d(second);
  *kParticleAnimSpeed = d->z;
  vdk::guest::StackLocal<Vector3> rest;
  rest->x = *image::kZero;
  rest->y = *image::kZero;
  rest->z = *image::kZero;
  const float width = d->x;
  const uint32_t record =
      kWriteParticle(kConfiguredKind, position, rest.address(), scale, width, width, material);
  // A zero record means nothing was spawned, so the rate fields must not be touched.
  if (record == 0) return;
  const vdk::GuestPtr<ParticleRecord> r(record);
  r->height_rate = d->y;
  r->width_rate = d->y;
}
VDK_GUEST_FUNCTION(kEmitConfiguredParticle, EmitConfiguredParticle);

// Places two particles on opposite sides of the position, offset across the horizontal part of the
// direction, each also shifted along the direction by its own draw.
void EmitSidePair(uint32_t position, uint32_t direction, uint32_t material, float /*scale*/) {
  vdk::guest::Enter(kEmitSidePair);
  const vdk::GuestPtr<Vector3> p(position);
  const vdk::GuestPtr<Vector3> d(direction);
  const float z0 = p->z + F(image::kImageFloat5D9C);
  vdk::guest::StackLocal<SpawnVectors> first;
  vdk::guest::StackLocal<SpawnVectors> second;
  first->vector = *d;
  const float dx = d->x;
  const float minus_dy = -static_cast<float>(d->y);
  // Fmadd(a, b, c) is a * b + c rounded once. Splitting it into a separate product and sum can
  // change the last bit of the result.
  const float horizontal = std::sqrt(Fmadd(dx, dx, minus_dy * minus_dy));
  // A nearly vertical direction has no usable sideways vector. Leaving here keeps the division
  // below away from a tiny divisor, and happens before any random draw.
  if (F(image::kImageFloat92EC) > horizontal) return;
  // (b, a) is (-dy, dx) scaled to the length held in the numerator. For d = (3, 4, 0) horizontal
  // is 5 and (b, a) is (-4, 3) * k, at right angles to d since 3 * -4 + 4 * 3 = 0.
  const float k = F(image::kImageFloat93AC) / horizontal;
  const float a = dx * k;
  const float b = minus_dy * k;
  const float along = F(image::kImageFloatF40C);
  const float t1 = Draw(along, -along);
  // The first particle subtracts the sideways vector and the second adds it. t1 and t2 multiply
  // the direction unnormalised, so a longer direction also gives a longer shift.
  first->position.x = Fmsub(t1, dx, b) + p->x;
  first->position.y = Fmsub(t1, d->y, a) + p->y;
  first->position.z = z0;
  const float t2 = Draw(along, -along);
  second->position.x = Fmadd(t2, dx, p->x) + b;
  second->position.y = Fmadd(t2, d->y, p->y) + a;
  second->position.z = z0;
  const float life = F(image::kImageFloat913C);
  const float width = F(image::kImageFloat5D9C);
  const float length = F(image::kImageFloat9388);
  kWriteParticle(kSidePairKind, first.address(), VectorOf(first), life, width, length, material);
  // Both spawns share the vector in first; second->vector is never filled, so its address must not
  // be passed here.
  kWriteParticle(kSidePairKind, second.address(), VectorOf(first), life, width, length, material);
}
VDK_GUEST_FUNCTION(kEmitSidePair, EmitSidePair);

// Writes eight particles scattered along the line through the position, all moving along that
// line. One draw v sets both the speed and the life slot, so faster particles also get the larger
// value there.
void EmitDirectionalSpray(uint32_t position, uint32_t direction, uint32_t material, float scale) {
  vdk::guest::Enter(kEmitDirectionalSpray);
  const vdk::GuestPtr<Vector3> p(position);
  const vdk::GuestPtr<Vector3> d(direction);
  vdk::guest::StackLocal<SpawnVectors> local;
  for (int n = 0; n < kSprayCount; ++n) {
    *kParticleAnimSpeed = Draw(F(image::kImageFloatF45C), F(image::kImageFloat5D9C));
    const float u = Draw(F(image::kImageFloatF400), -F(image::kHalf));
    const float v = Draw(F(image::kImageFloatF460), F(image::kHalf)) * scale;
    // Taken in its own statement because C++ leaves the evaluation order of call arguments open.
    // Drawing it inside the Fmadd call beside RandomScale would no longer fix which comes first.
    const float size_unit = RandomUnit();  // drawn now, used for the size below
    // The same u is used on all three axes, which keeps the point on the line: with d = (20, 0,
    // 10) and u = 0.1 the particle starts (2, 0, 1) from the position.
    local->position.x = Fmadd(d->x, u, p->x);
    local->position.y = Fmadd(d->y, u, p->y);
    local->position.z = Fmadd(d->z, u, p->z);
    local->vector.x = d->x * v;
    local->vector.y = d->y * v;
    local->vector.z = d->z * v;
    const float size =
        Fmadd(size_unit * F(image::kImageFloat56A0), RandomScale(), F(image::kImageFloat9388));
    kWriteParticle(kSprayKind, local.address(), VectorOf(local), v, size, size, material);
  }
}
VDK_GUEST_FUNCTION(kEmitDirectionalSpray, EmitDirectionalSpray);

void EmitOverrideBurst(uint32_t position, uint32_t second, uint32_t material, float scale) {
  vdk::guest::Enter(kEmitOverrideBurst);
  const vdk::GuestPtr<SpawnOverrideParams> o = kSpawnOverrideParams;
  // With the flag clear the defaults are written into the shared block itself, so the loop reads
  // its shape from one place in both cases. b.z and scalar are left as they were, since this
  // emitter does not use them.
  if (*kSpawnOverrideFlag == 0) {
    o->b.y = *image::kColourByteScale;
    o->a.x = *image::kImageFloat93C0;
    o->a.y = *image::kOne;
    o->a.z = *image::kImageFloat5D9C;
    o->b.x = *image::kImageFloat5DC0;
  }
  const vdk::GuestPtr<Vector3> p(position);
  const vdk::GuestPtr<Vector3> d(second);
  vdk::guest::StackLocal<SpawnVectors> local;
  // The count is bounded: the scale's low 32 bits would loop up to 2^32 times for a large,
  // infinite or negative scale.
  for (uint32_t n = EmitterCount(scale); n != 0; --n) {
    local->vector.x = Spread(o->a.x);
    local->vector.y = Spread(o->a.x);
    const float base = o->a.y;
    // The vertical component runs from a.y towards d.z: with a.y = 1 and d.z = 5 this is Draw(4,
    // 1).
    local->vector.z = Draw(d->z - base, base);
    const float w = o->a.z;
    local->position.x = Spread(w) + p->x;
    local->position.y = Spread(w) + p->y;
    local->position.z = p->z;
    const float width = d->x;
    const uint32_t record = kWriteParticle(kOverrideBurstKind, local.address(), VectorOf(local),
                                           d->y, width, width, material);
    // A failed spawn skips only its own patching; the remaining rounds still run.
    if (record == 0) continue;
    const vdk::GuestPtr<ParticleRecord> r(record);
    r->alpha = o->b.y;
    // b.x divides the fade rate, so doubling it halves the rate. A block filled elsewhere must
    // therefore not hold zero here.
    r->alpha_rate = F(image::kColourByteScale) / static_cast<float>(o->b.x);
  }
}
VDK_GUEST_FUNCTION(kEmitOverrideBurst, EmitOverrideBurst);

// Joins the position to a point on a circle around the far point. The circle lies across the link,
// and a random angle picks the place on it.
void EmitJitteredLink(uint32_t position, uint32_t far_point, uint32_t material, float scale) {
  vdk::guest::Enter(kEmitJitteredLink);
  const vdk::GuestPtr<Vector3> p(position);
  const vdk::GuestPtr<Vector3> d(far_point);
  const float one = *image::kOne;
  const float dx = p->x - d->x;
  const float dy = p->y - d->y;
  const float dz = p->z - d->z;
  const float length = std::sqrt(Fmadd(dx, dx, Fmadd(dz, dz, dy * dy)));
  const float k = one / length;
  vdk::guest::StackLocal<LinkLocals> local;
  local->unit.x = dx * k;
  local->unit.y = dy * k;
  local->unit.z = dz * k;
  const uint32_t unit = local.address() + offsetof(LinkLocals, unit);
  const uint32_t across_a = local.address() + offsetof(LinkLocals, across_a);
  const uint32_t across_b = local.address() + offsetof(LinkLocals, across_b);
  // Needs the unit vector stored first, and must run before a and b are read, since it fills
  // across_a and across_b through their addresses.
  kPerpendicularVector(unit, across_a, across_b);
  const float angle = Draw(F(image::kImageFloatF458), -F(image::kImageFloatF454));
  const float cosine = vdk::crt::Cosf(angle);
  const float sine = vdk::crt::Sinf(angle);
  const Vector3& a = local->across_a;
  const Vector3& b = local->across_b;
  // cosine * a + sine * b sweeps around the link as the angle changes, so the end point moves
  // sideways and not along the link.
  const float wx = Fmadd(a.x, cosine, b.x * sine);
  const float wy = Fmadd(a.y, cosine, b.y * sine);
  const float wz = Fmadd(a.z, cosine, b.z * sine);
  const float q = Fmadd(wz, wz, Fmadd(wy, wy, wx * wx));
  // Brings w to unit length: for w = (2, 0, 0) q is 4 and f is 0.5. The scale then becomes the
  // distance from the far point, unless the parity case below replaces f.
  float f = one / std::sqrt(q);
  if (q > one && *kParticlePassParity != 0) f = q;
  f = f * scale;
  local->end.x = Fmadd(f, wx, d->x);
  local->end.y = Fmadd(f, wy, d->y);
  local->end.z = Fmadd(f, wz, d->z);
  const float width = F(image::kImageFloatF40C);
  // The vector argument is the caller's position, the other end of the link, and not a velocity.
  kWriteParticle(kLinkKind, local.address() + offsetof(LinkLocals, end), position, F(image::kTwo),
                 width, width, material);
}
VDK_GUEST_FUNCTION(kEmitJitteredLink, EmitJitteredLink);

}  // namespace tavo::effects::particles

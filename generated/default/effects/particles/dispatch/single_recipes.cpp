// The dispatcher's single-particle recipes (ids 1, 2, 7, 19, 20, 32, 33, 39, 46 to 49, 51) and
// the parameter stash of id 50.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/particles/clock/clock_api.h"
#include "effects/particles/dispatch/dispatch_internal.h"
#include "effects/particles/pool/pool_api.h"
#include "effects/particles/random_draws.h"
#include "image_constants.h"

namespace tavo::effects::particles {

namespace t = tuning;

namespace {

// Ids 7 and 32: a large direction x is replaced by a fixed one in the copy, which becomes the
// particle's vector and parameter; the height comes from the caller's direction z.
void SpawnDirectedSplashSource(const EffectRequest& r, uint32_t kind) {
  Vector3& d = VectorAt(r.d);
  if (t::Value(t::kS28) < VectorAt(r.direction).x) d.x = t::Value(t::kS8);
  const float height = VectorAt(r.direction).z;
  kWriteParticle(kind, r.p, r.d, d.x, height, height, r.material);
}

// Ids 19 and 20: the caller's direction normalised in place and used as the vector.
bool SpawnAlongNormalisedDirection(const EffectRequest& r, uint32_t kind) {
  Vector3& direction = VectorAt(r.direction);
  const float x = direction.x, y = direction.y, z = direction.z;
  const float length_sq =
      vdk::ppc::MultiplyAddSingle(x, x, vdk::ppc::MultiplyAddSingle(z, z, y * y));
  if (!(length_sq > t::Value(t::kS1))) return false;
  const float k = *image::kOne / std::sqrt(length_sq);
  direction.x = x * k;
  direction.y = y * k;
  direction.z = z * k;
  kWriteParticle(kind, r.p, r.direction, r.scale, t::Value(t::kE7), t::Value(t::kE7), r.material);
  return true;
}

}  // namespace

bool RunEffect1(const EffectRequest& r) {
  const float size = r.scale + *image::kOne;
  kWriteParticle(0x10000, r.p, 0, t::Value(t::kE2), size, size, r.material);
  return true;
}

bool RunEffect2(const EffectRequest& r) {
  const float size = r.scale + *image::kOne;
  kWriteParticle(0x10000, r.p, 0, VectorAt(r.direction).x, size, size, r.material);
  return true;
}

// Timed ground splash source: sets the splash material, then emits at most once per interval.
bool RunEffect7(const EffectRequest& r) {
  *kSplashMaterial = r.material;
  const float now = kComputeEffectTime();
  *kLastEffectsClock = now;
  float due = *kEffect7ScheduleTime;
  if (due == *image::kZero) {
    *kEffect7ScheduleTime = now;
    due = now;
  }
  if (now < due) return false;
  *kEffect7ScheduleTime = now + t::Value(t::kE9);
  SpawnDirectedSplashSource(r, *kEffectStyleFlag == 0 ? 0x10003300 : 0x10003100);
  return true;
}

bool RunEffect19(const EffectRequest& r) {
  return SpawnAlongNormalisedDirection(r, 0x20002100);
}
bool RunEffect20(const EffectRequest& r) {
  return SpawnAlongNormalisedDirection(r, 0x20005400);
}

bool RunEffect32(const EffectRequest& r) {
  SpawnDirectedSplashSource(r, 0x10006200);
  return true;
}

// One particle displaced across the direction by a spread of the scale.
bool RunEffect33(const EffectRequest& r) {
  const float offset = Spread(r.scale);
  const Vector3& p = VectorAt(r.p);
  const Vector3& direction = VectorAt(r.direction);
  vdk::guest::StackLocal<Vector3> at;
  at->x = p.x - direction.y * offset;
  at->y = p.y + direction.x * offset;
  at->z = p.z;
  const float e2 = t::Value(t::kE2);
  kWriteParticle(0x3000, at.address(), 0, e2, e2, e2, r.material);
  return true;
}

bool RunEffect39(const EffectRequest& r) {
  const float size = t::Value(t::kE7) * VectorAt(r.direction).y;
  kWriteParticle(0x8001100, r.p, 0, t::Value(t::kE21), size, size, r.material);
  return true;
}

// A pair: the second particle jittered in x and y by a range proportional to the scale.
bool RunEffect46(const EffectRequest& r) {
  const float size = t::Value(t::kE7) * r.scale;
  *kSpawnSizeScale = t::Value(t::kE5);
  kWriteParticle(0x100, r.p, 0, t::Value(t::kE21), size, size, r.material);
  const float lo = r.scale * t::Value(t::kS31);
  const float hi = r.scale * t::Value(t::kE2);
  const Vector3& p = VectorAt(r.p);
  vdk::guest::StackLocal<Vector3> at;
  at->x = p.x + Draw(hi - lo, lo);
  at->y = p.y + Draw(hi - lo, lo);
  at->z = p.z;
  *kSpawnSizeScale = t::Value(t::kS30);
  kWriteParticle(0x100, at.address(), 0, t::Value(t::kE21), size, size, r.material);
  return true;
}

bool RunEffect47(const EffectRequest& r) {
  kWriteParticle(0x6400, r.p, 0, t::Value(t::kE21), r.scale, r.scale, r.material);
  return true;
}

bool RunEffect48(const EffectRequest& r) {
  if (t::Value(t::kS13) > r.scale) {
    const float size = t::Value(t::kE23) * r.scale;
    kWriteParticle(0x10003400, r.p, 0, t::Value(t::kE6), size, size, r.material);
  } else {
    const float size = t::Value(t::kE5) * r.scale;
    kWriteParticle(0x10002400, r.p, 0, t::Value(t::kE6), size, size, r.material);
  }
  return true;
}

bool RunEffect49(const EffectRequest& r) {
  const float size = t::Value(t::kE5) * r.scale;
  const uint32_t record = kWriteParticle(0x5A00, r.p, 0, t::Value(t::kE11), size, size, r.material);
  if (record != 0) vdk::guest::At<ParticleRecord>(record).alpha = t::Value(t::kS28);
  return true;
}

// The parameter stash: the request becomes the spawn parameters of the next request.
bool RunEffect50(const EffectRequest& r) {
  SpawnOverrideParams& params = *kSpawnOverrideParams;
  params.a = VectorAt(r.position);
  params.b = VectorAt(r.direction);
  params.scalar = r.scale;
  *kSpawnOverrideMaterial = r.material;
  *kEmitterParamsSet = 1;
  return true;
}

bool RunEffect51(const EffectRequest& r) {
  const float one = *image::kOne;
  const uint32_t record =
      kWriteParticle(0x50005000, r.p, 0, t::Value(t::kE6), one, one, r.material);
  if (record != 0) vdk::guest::At<ParticleRecord>(record).aux = VectorAt(r.direction);
  return true;
}

}  // namespace tavo::effects::particles

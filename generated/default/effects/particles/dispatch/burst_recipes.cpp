// The dispatcher's burst, ring and jittered-particle recipes (ids 9, 11, 12, 23, 29, 30, 42, 45
// and 55).
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "effects/particles/dispatch/dispatch_internal.h"
#include "effects/particles/emitters/pattern/pattern_emitters_api.h"
#include "effects/particles/pool/pool_api.h"
#include "effects/particles/random_draws.h"
#include "image_constants.h"

namespace tavo::effects::particles {

namespace t = tuning;

namespace {

// A flash at the position: the first particle of ids 9 and 30.
void SpawnFlash(const EffectRequest& r) {
  const float size = Draw(t::Value(t::kE26), t::Value(t::kE7));
  kWriteParticle(0x4500, r.p, 0, r.scale, size, size, r.material);
}

// One spark of ids 9 and 30: a velocity spread about zero in x and y and rising by rise_range,
// and a size.
void SpawnSpark(const EffectRequest& r, float rise_range, float size_range, float size_base) {
  vdk::guest::StackLocal<Vector3> v;
  v->x = Draw(t::Value(t::kE22), -t::Value(t::kE2));
  v->y = Draw(t::Value(t::kE22), -t::Value(t::kE2));
  v->z = Draw(rise_range, -t::Value(t::kE9));
  const float size = Draw(size_range, size_base);
  kWriteParticle(0x3001, r.p, v.address(), r.scale, size, size, r.material);
}

}  // namespace

bool RunEffect9(const EffectRequest& r) {
  SpawnFlash(r);
  for (int i = 0; i < 8; ++i)
    SpawnSpark(r, t::Value(t::kS29), t::Value(t::kS20), t::Value(t::kS10));
  return true;
}

// A ring of (int) direction y particles of radius direction x, each sent outward.
bool RunEffect11(const EffectRequest& r) {
  const int32_t n = vdk::ppc::ConvertToInt32TowardZero(VectorAt(r.direction).y);
  const uint32_t count = EmitterCount(static_cast<float>(n));
  const float radius = VectorAt(r.direction).x;
  for (uint32_t i = 0; i < count; ++i) {
    const float angle = (static_cast<float>(i) * t::Value(t::kS27)) / static_cast<float>(n);
    const float c = vdk::crt::Cosf(angle);
    const float s = vdk::crt::Sinf(angle);
    vdk::guest::StackLocal<Vector3> v;
    v->x = radius * c;
    v->y = radius * s;
    v->z = t::Value(t::kE49);
    *kSpawnSizeScale = Draw(t::Value(t::kE39), t::Value(t::kE9));
    const Vector3& position = VectorAt(r.position);
    vdk::guest::StackLocal<Vector3> at;
    at->x = position.x + radius * c;
    at->y = position.y + radius * s;
    at->z = position.z;
    const float size = Draw(t::Value(t::kE9));
    kWriteParticle(0x3303, at.address(), v.address(), r.scale, size, size, r.material);
  }
  return true;
}

// Eight particles whose speeds are scaled by direction x (read anew for each).
bool RunEffect12(const EffectRequest& r) {
  for (int i = 0; i < 8; ++i) {
    const float m = VectorAt(r.direction).x;
    vdk::guest::StackLocal<Vector3> v;
    v->x = Draw(t::Value(t::kE22), -t::Value(t::kE2)) * m;
    v->y = Draw(t::Value(t::kE22), -t::Value(t::kE2)) * m;
    v->z = Draw(t::Value(t::kS29), -t::Value(t::kE9)) * m;
    kWriteParticle(0xB001, r.p, v.address(), m, r.scale, r.scale, r.material);
  }
  return true;
}

// A beam of type 14 from a jittered start towards the request's position.
bool RunEffect23(const EffectRequest& r) {
  const Vector3& target = VectorAt(r.p);
  const float size = Draw(t::Value(t::kE42), t::Value(t::kE6));
  const float e2 = t::Value(t::kE2);
  const float minus_one = -*image::kOne;
  vdk::guest::StackLocal<Vector3> start;
  start->x = target.x + Draw(e2, minus_one);
  start->y = target.y + Draw(e2, minus_one);
  start->z = target.z + Draw(e2, minus_one);
  kWriteParticle(14, start.address(), r.p, r.scale, size, size, r.material);
  return true;
}

// One particle thrown along the direction from a point ahead of the position.
bool RunEffect29(const EffectRequest& r) {
  const Vector3& position = VectorAt(r.position);
  const Vector3& direction = VectorAt(r.direction);
  const float e10 = t::Value(t::kE10);
  vdk::guest::StackLocal<Vector3> start;
  vdk::guest::StackLocal<Vector3> v;
  const auto axis = [&](float origin, float along, vdk::be_f32& out_start, vdk::be_f32& out_v) {
    const float jitter = Draw(e10, -t::Value(t::kE22));
    out_start = vdk::ppc::MultiplyAddSingle(along, e10, jitter) + origin;
    out_v = Draw(-t::Value(t::kE7));
  };
  axis(position.x, direction.x, start->x, v->x);
  axis(position.y, direction.y, start->y, v->y);
  axis(position.z, direction.z, start->z, v->z);
  const float size = Draw(t::Value(t::kS35), t::Value(t::kS9));
  kWriteParticle(0x87007, start.address(), v.address(), t::Value(t::kE7), size, size, r.material);
  return true;
}

// A flash and (int) scale sparks.
bool RunEffect30(const EffectRequest& r) {
  SpawnFlash(r);
  const uint32_t count = EmitterCount(r.scale);
  for (uint32_t i = 0; i < count; ++i) {
    SpawnSpark(r, t::Value(t::kS34), t::Value(t::kE42), t::Value(t::kE6));
  }
  return true;
}

// One particle jittered in x and y with a random velocity and size scale.
bool RunEffect42(const EffectRequest& r) {
  *kSpawnSizeScale = Draw(t::Value(t::kS32), t::Value(t::kE5));
  const float size = Draw(t::Value(t::kS12), t::Value(t::kE9));
  const Vector3& p = VectorAt(r.p);
  const float e2 = t::Value(t::kE2);
  const float one = *image::kOne;
  vdk::guest::StackLocal<Vector3> at;
  at->x = p.x + Draw(e2, -one);
  at->y = p.y + Draw(e2, -one);
  at->z = p.z;
  vdk::guest::StackLocal<Vector3> v;
  v->x = Draw(t::Value(t::kE25), -t::Value(t::kE9));
  v->y = Draw(t::Value(t::kE25), -t::Value(t::kE9));
  v->z = Draw(one);
  kWriteParticle(0x103, at.address(), v.address(), t::Value(t::kE21), size, size, r.material);
  return true;
}

// Nine particles whose velocity and size ranges all scale with the request's scale.
bool RunEffect45(const EffectRequest& r) {
  const float f = r.scale;
  const float lo1 = f * t::Value(t::kS31), hi1 = f * t::Value(t::kE2);
  const float lo2 = f * t::Value(t::kS16), hi2 = f * t::Value(t::kS4);
  const float lo3 = f * t::Value(t::kS2), hi3 = f * t::Value(t::kS20);
  for (int i = 0; i < 9; ++i) {
    vdk::guest::StackLocal<Vector3> v;
    v->x = Draw(hi1 - lo1, lo1);
    v->y = Draw(hi1 - lo1, lo1);
    v->z = Draw(hi2 - lo2, lo2);
    const float size = Draw(hi3 - lo3, lo3);
    kWriteParticle(0x2501, r.p, v.address(), r.scale, size, size, r.material);
  }
  return true;
}

// (int) direction y + 1 particles with velocities spread by the scale.
bool RunEffect55(const EffectRequest& r) {
  const int32_t n = vdk::ppc::ConvertToInt32TowardZero(VectorAt(r.direction).y);
  const uint32_t count = EmitterCount(static_cast<float>(static_cast<int64_t>(n) + 1));
  for (uint32_t i = 0; i < count; ++i) {
    vdk::guest::StackLocal<Vector3> v;
    v->x = Spread(r.scale);
    v->y = Spread(r.scale);
    v->z = Spread(r.scale);
    const float size = VectorAt(r.direction).x;
    kWriteParticle(0x3003, r.p, v.address(), *image::kOne, size, size, r.material);
  }
  return true;
}

}  // namespace tavo::effects::particles

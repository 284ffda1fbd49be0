// The dispatcher's rate-limited recipes (ids 10, 26, 27 and 31): each emits at most once per
// interval of the effects clock, and restarts its schedule from the current clock in the first
// effects frame after a level reset.
#include <vdk/guest/guest.h>

#include "effects/particles/clock/clock_api.h"
#include "effects/particles/dispatch/dispatch_internal.h"
#include "effects/particles/dispatch/dispatch_records.h"
#include "effects/particles/pool/pool_api.h"
#include "effects/particles/random_draws.h"
#include "image_constants.h"

namespace tavo::effects::particles {

namespace t = tuning;

namespace {

// The clock reading of a request whose time has come, or false while it has not (the recipe
// then stops before any particle). An unscheduled time (0.0), and any time while the reset flag
// is set, is replaced by the current clock.
bool TimeHasCome(vdk::be_f32& schedule, float& now) {
  now = kComputeEffectTime();
  *kLastEffectsClock = now;
  float due = schedule;
  if (!(*kEffectsResetFlag == 0 && due != *image::kZero)) {
    schedule = now;
    due = now;
  }
  return !(due > now);
}

// Three particles of a stream: at P, then raised by (0, E9, E9), then moved by (0, -E7, E6);
// with a height limit the second and third only while they stay below it.
void SpawnStream(const EffectRequest& r, uint32_t kind, uint32_t vector, float param, float size,
                 bool limited) {
  Vector3& p = VectorAt(r.p);
  kWriteParticle(kind, r.p, vector, param, size, size, r.material);
  p.y = p.y + t::Value(t::kE9);
  p.z = p.z + t::Value(t::kE9);
  if (!limited || p.z < param) kWriteParticle(kind, r.p, vector, param, size, size, r.material);
  p.y = p.y - t::Value(t::kE7);
  p.z = p.z + t::Value(t::kE6);
  if (!limited || p.z < param) kWriteParticle(kind, r.p, vector, param, size, size, r.material);
}

}  // namespace

bool RunEffect10(const EffectRequest& r) {
  float now;
  if (!TimeHasCome(kRecipeScheduleTimes->id10, now)) return false;
  kRecipeScheduleTimes->id10 = now + t::Value(t::kE6);
  const float zero = *image::kZero;
  vdk::guest::StackLocal<Vector3> v;
  v->x = zero;
  v->y = zero;
  v->z = zero;
  kWriteParticle(0x1605, r.p, v.address(), r.scale, t::Value(t::kE25), t::Value(t::kE25),
                 r.material);
  return true;
}

// A stream of three below the height the scale gives.
bool RunEffect26(const EffectRequest& r) {
  float now;
  if (!TimeHasCome(kRecipeScheduleTimes->id26, now)) return false;
  kRecipeScheduleTimes->id26 = Draw(t::Value(t::kE7), now);
  if (r.scale < VectorAt(r.position).z) return false;
  const float size = Draw(t::Value(t::kS36), t::Value(t::kS7));
  const float one = *image::kOne;
  vdk::guest::StackLocal<Vector3> v;
  v->x = Draw(t::Value(t::kE2), -one);
  v->y = Draw(t::Value(t::kE2), -one);
  v->z = Draw(t::Value(t::kE24), one);
  SpawnStream(r, 0x40807, v.address(), r.scale, size, true);
  return true;
}

// A stream of three with the scale clamped.
bool RunEffect27(const EffectRequest& r) {
  float now;
  if (!TimeHasCome(kRecipeScheduleTimes->id27, now)) return false;
  kRecipeScheduleTimes->id27 = Draw(t::Value(t::kE7), now);
  float scale = r.scale;
  if (t::Value(t::kS14) < scale) scale = t::Value(t::kS14);
  const float size = Draw(t::Value(t::kS36), t::Value(t::kS7));
  const float one = *image::kOne;
  vdk::guest::StackLocal<Vector3> v;
  v->x = Draw(t::Value(t::kE2), -one);
  v->y = Draw(t::Value(t::kE2), -one);
  v->z = Draw(t::Value(t::kE2), t::Value(t::kE2));
  SpawnStream(r, 0x10807, v.address(), scale, size, false);
  return true;
}

bool RunEffect31(const EffectRequest& r) {
  float now;
  if (!TimeHasCome(kRecipeScheduleTimes->id31, now)) return false;
  kRecipeScheduleTimes->id31 = now + t::Value(t::kE7);
  vdk::guest::StackLocal<Vector3> v;
  v->x = Draw(t::Value(t::kE22), -t::Value(t::kE2));
  v->y = Draw(t::Value(t::kE22), -t::Value(t::kE2));
  v->z = Span(t::Value(t::kS4));
  const float size = Draw(t::Value(t::kS33), t::Value(t::kS3));
  kWriteParticle(0x1008, r.p, v.address(), r.scale, size, size, r.material);
  return true;
}

}  // namespace tavo::effects::particles

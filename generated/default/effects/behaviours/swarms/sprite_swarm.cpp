// SpriteSwarmBehaviour (id 30; also the motion emitter): a ring of 64 billboard sprites around the
// position. Each set-up measures the motion since the previous one (the spread of the seeding)
// and picks the mode; every update seeds and moves the sprites by the mode. Nothing here
// allocates or frees, so the object's address holds for a whole call.
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/swarms/swarms_api.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;

// The random offsets and sizes of the two seeding modes.
struct SeedStyle {
  float jitter_scale;   // J = rand x scale x RS - centre
  float jitter_centre;
  float size_spread;    // size = (rand x spread x RS + base) x factor
  float alpha;
};

SeedStyle StreamStyle() {
  return {*image::kImageFloat93AC, *image::kImageFloat5D9C, *image::kImageFloat9394,
          *image::kImageFloat93B4};
}
SeedStyle SprayStyle() {
  return {*image::kImageFloat56A4, *image::kImageFloat9394, *image::kImageFloatFC10,
          *kSwarmSprayAlpha};
}

// rand() x scale x RS - centre, the second product fused with the subtraction.
float RandomAround(float scale, float centre) {
  return Fmsub(RandAsFloat() * scale, *image::kRandomScale, centre);
}

SpriteSwarmBehaviour& Swarm(uint32_t object) {
  return vdk::guest::At<SpriteSwarmBehaviour>(object);
}

// Seeds the sprite at the next slot (five rand() draws) and counts it live.
void SeedSprite(SpriteSwarmBehaviour& s, const SeedStyle& style) {
  const uint32_t slot = s.next_slot & kSwarmSlotMask;
  SwarmParticle& p = s.particles[slot];
  const float centre = *image::kImageFloatF4F8;
  const float scale = *image::kImageFloatFC0C;
  const float x = RandomAround(scale, centre) * s.spread.x + s.base.position.x;
  const float y = RandomAround(scale, centre) * s.spread.y + s.base.position.y;
  const float z = RandomAround(scale, centre) * s.spread.z + s.base.position.z;
  p.position.x = x;
  p.position.y = y;
  p.position.z = z;
  const float half = *image::kHalf;
  p.velocity.x = s.spread.x * half;
  p.velocity.y = s.spread.y * half;
  p.velocity.z = s.spread.z * half;
  p.size = (RandAsFloat() * style.size_spread * *image::kRandomScale + *image::kImageFloat99AC) *
           *image::kImageFloat5DCC;
  p.alpha = style.alpha;
  p.angle = RandAsFloat() * *image::kAnglePeriod * *image::kRandomScale;
  s.live_count = s.live_count + 1;
  s.next_slot = (slot + 1) & kSwarmSlotMask;
}

// The live sprites in slot order from the first live one; the walk never passes the ring.
uint32_t LiveSprites(const SpriteSwarmBehaviour& s) {
  const uint32_t count = s.live_count;
  return count < kSwarmParticleCount ? count : kSwarmParticleCount;
}
SwarmParticle& LiveSprite(SpriteSwarmBehaviour& s, uint32_t i) {
  return s.particles[(s.first_live + i) & kSwarmSlotMask];
}

// Drifts every live sprite by its velocity and two jitters (x, then y) and turns it by the spin.
void MoveSprites(SpriteSwarmBehaviour& s, const SeedStyle& style) {
  const uint32_t count = LiveSprites(s);
  const float spin = s.spin_rate * *image::kImageFloat56A4;
  for (uint32_t i = 0; i < count; ++i) {
    SwarmParticle& p = LiveSprite(s, i);
    const float jx = RandomAround(style.jitter_scale, style.jitter_centre);
    p.position.x = p.position.x + (jx + p.velocity.x);
    p.position.z = p.position.z + p.velocity.z;
    const float jy = RandomAround(style.jitter_scale, style.jitter_centre);
    p.position.y = (jy + p.position.y) + p.velocity.y;
    p.angle = spin + p.angle;
  }
}

void ClampLiveCount(SpriteSwarmBehaviour& s) {
  if (s.live_count > kSwarmParticleCount) s.live_count = kSwarmParticleCount;
}

using Vec = GuestVector;
// The three floats at address, or fallback when address names no guest memory.
Vec ReadVector(uint32_t address, Vec fallback) {
  ReadVector3(address, fallback);
  return fallback;
}
Vec ValueOf(const Vector3& v) {
  return {v.x, v.y, v.z};
}

// sqrt(z*z + (y*y + x*x)), each sum fused.
float Length(const Vec& v) {
  const float squared = Fmadd(v.z, v.z, Fmadd(v.y, v.y, v.x * v.x));
  return static_cast<float>(vdk::ppc::SquareRootSingle(squared));
}

// The low word of the value truncated toward zero (64-bit, saturating), as an unsigned float.
float WholePart(float value) {
  const auto word = static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(value));
  return static_cast<float>(word);
}

// The motion since the previous set-up: spread, distance and the two phase accumulators.
void MeasureMotion(SpriteSwarmBehaviour& s, const Vec& position, float value) {
  const float dx = position.x - s.previous_position.x;
  const float dy = position.y - s.previous_position.y;
  const float dz = position.z - s.previous_position.z;
  s.spread.x = dx;
  s.spread.y = dy;
  s.spread.z = dz;
  const float dist = Length({dx, dy, dz});
  s.distance = dist;
  const float one = *image::kOne;
  float a = Fmadd(dist, *image::kImageFloatFC08, s.accumulator_a);
  if (a > one) a = a - WholePart(a);
  s.accumulator_a = a;
  float b = Fmadd(dist * value, *image::kImageFloatFC04, s.accumulator_b);
  if (b > one) b = b - WholePart(b);
  if (b < *image::kMinusOne) b = b + WholePart(-b);
  s.accumulator_b = b;
}

// The mode the set-up value selects, with the fields each choice sets.
void ChooseMode(SpriteSwarmBehaviour& s, float value) {
  const float one = *image::kOne;
  s.spin_rate = value;
  if (value == *image::kImageFloat9390) {
    s.mode = kSwarmAnchor;
    s.anchor.x = float{s.base.position.x};
    s.anchor.y = float{s.base.position.y};
    s.anchor.z = s.base.position.z * *image::kAngleArgumentScale;
  } else if (value < *image::kMinusOne || value > one) {
    s.mode = static_cast<int32_t>(static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(value)));
  } else {
    // The middle range (a NaN too): the stream, spinning the other way.
    s.mode = kSwarmStream;
    const float negated = -value;
    s.spin_rate = negated;
    s.anchor_z_scaled = -(s.anchor.z * negated);
    s.spin_sign = negated < one ? -1.0f : 1.0f;
  }
}

}  // namespace

uint32_t ConstructSpriteSwarm(uint32_t object) {
  vdk::guest::Enter(kConstructSpriteSwarm);
  SpriteSwarmBehaviour& s = Swarm(object);
  s.base.vptr = kSpriteSwarmVtable;
  s.anchor.x = *image::kImageFloat5D9C;
  s.anchor.y = *image::kTwo;
  s.anchor.z = *image::kImageFloatFBFC;
  s.live_count = 0;
  s.next_slot = 0;
  s.first_live = 0;
  s.spray_started = 0;
  s.skip_motion = 1;
  const float zero = *image::kZero;
  s.distance = zero;
  s.accumulator_a = zero;
  s.accumulator_b = zero;
  return object;
}
VDK_GUEST_FUNCTION(kConstructSpriteSwarm, ConstructSpriteSwarm);

void InitSpriteSwarm(uint32_t object, uint32_t position, uint32_t direction, uint32_t material,
                     float value) {
  vdk::guest::Enter(kInitSpriteSwarm);
  // The factory refuses a smaller object; a direct caller may hand one over: leave it alone.
  if (!HoldsBehaviourBytes(object, sizeof(SpriteSwarmBehaviour))) return;
  SpriteSwarmBehaviour& s = Swarm(object);
  if (*particles::kSpawnOverrideFlag != 0) {
    s.draw_switch = uint32_t{*particles::kSpawnOverrideMaterial};
  }
  const Vec where = ReadVector(position, ValueOf(s.base.position));
  const Vec heading = ReadVector(direction, ValueOf(s.direction));
  if (s.skip_motion == 0) {
    MeasureMotion(s, where, value);
  } else {
    s.skip_motion = 0;
  }
  kInitEffectBehaviour(object, position, material);
  s.previous_position.x = where.x;
  s.previous_position.y = where.y;
  s.previous_position.z = where.z;
  const float inverse = *image::kOne / Length(heading);
  s.direction.x = heading.x * inverse;
  s.direction.y = heading.y * inverse;
  s.direction.z = heading.z * inverse;
  ChooseMode(s, value);
}
VDK_GUEST_FUNCTION(kInitSpriteSwarm, InitSpriteSwarm);

uint32_t FinishSpriteSwarm(uint32_t object) {
  vdk::guest::Enter(kFinishSpriteSwarm);
  *kSwarmReleaseWord = 0;
  Swarm(object).base.finished = 1;
  return object;
}
VDK_GUEST_FUNCTION(kFinishSpriteSwarm, FinishSpriteSwarm);

void UpdateSwarmStream(uint32_t object) {
  vdk::guest::Enter(kUpdateSwarmStream);
  SpriteSwarmBehaviour& s = Swarm(object);
  const SeedStyle style = StreamStyle();
  s.spray_started = 0;
  for (uint32_t seeded = 1;; ++seeded) {
    SeedSprite(s, style);
    if (s.live_count == kSwarmParticleCount) break;
    if (seeded == 32) {
      ClampLiveCount(s);
      break;
    }
  }
  MoveSprites(s, style);
}
VDK_GUEST_FUNCTION(kUpdateSwarmStream, UpdateSwarmStream);

void UpdateSwarmSpray(uint32_t object) {
  vdk::guest::Enter(kUpdateSwarmSpray);
  SpriteSwarmBehaviour& s = Swarm(object);
  if (s.spray_started == 0) {
    s.spray_started = 1;
    *kSwarmSprayAlpha = *image::kImageFloat93B4;
  } else {
    *kSwarmSprayAlpha = *kSwarmSprayAlpha * *image::kImageFloatFC14;
  }
  const SeedStyle style = SprayStyle();
  MoveSprites(s, style);
  for (uint32_t seeded = 0; seeded < 16; ++seeded) SeedSprite(s, style);
  ClampLiveCount(s);
}
VDK_GUEST_FUNCTION(kUpdateSwarmSpray, UpdateSwarmSpray);

void FillSpriteSwarm(uint32_t object) {
  vdk::guest::Enter(kFillSpriteSwarm);
  SpriteSwarmBehaviour& s = Swarm(object);
  s.spray_started = 0;
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const float two = *image::kTwo;
  const float box = *image::kImageFloat9390;
  const float rs = *image::kRandomScale;
  for (SwarmParticle& p : s.particles) {
    p.position.x = Fmsub(RandAsFloat() * box, rs, two) + s.base.position.x;
    p.position.y = Fmsub(RandAsFloat() * box, rs, two) + s.base.position.y;
    p.velocity.x = zero;
    p.velocity.y = zero;
    p.velocity.z = one;
    p.position.z = Fmadd(RandAsFloat() * two, rs, s.base.position.z);
    p.size = Fmadd(RandAsFloat() * *image::kImageFloat9D60, rs, *image::kImageFloat93C4) *
             *image::kImageFloat5DCC;
    p.angle = RandAsFloat() * *image::kAnglePeriod * rs;
    p.alpha = *image::kImageFloat93B4;
  }
  s.next_slot = 0;
  s.live_count = kSwarmParticleCount;
}
VDK_GUEST_FUNCTION(kFillSpriteSwarm, FillSpriteSwarm);

void UpdateSpriteSwarm(uint32_t object) {
  vdk::guest::Enter(kUpdateSpriteSwarm);
  switch (Swarm(object).mode) {
    case kSwarmStream:
      UpdateSwarmStream(object);
      break;
    case kSwarmSpray:
      UpdateSwarmSpray(object);
      break;
    case kSwarmFill:
      FillSpriteSwarm(object);
      break;
    case kSwarmFinish:
      Swarm(object).base.finished = 1;
      break;
    default:
      break;
  }
}
VDK_GUEST_FUNCTION(kUpdateSpriteSwarm, UpdateSpriteSwarm);

void DrawSpriteSwarm(uint32_t object, uint32_t /*view*/) {
  vdk::guest::Enter(kDrawSpriteSwarm);
  SpriteSwarmBehaviour& s = Swarm(object);
  if (s.draw_switch == 0) return;
  const uint32_t count = LiveSprites(s);
  const float zero = *image::kZero;
  const float one = *image::kOne;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t slot = (s.first_live + i) & kSwarmSlotMask;
    const uint32_t sprite = object + offsetof(SpriteSwarmBehaviour, particles) +
                            slot * sizeof(SwarmParticle);
    const SwarmParticle& p = s.particles[slot];
    render::passes::kSetRenderAlpha(p.alpha);
    // The view is not passed; the last word is 1.
    render::passes::kAddRotatedMaterialBillboard(sprite, s.base.material, p.size, p.size, zero,
                                                 zero, one, one, p.angle, 1);
  }
}
VDK_GUEST_FUNCTION(kDrawSpriteSwarm, DrawSpriteSwarm);

}  // namespace tavo::effects::behaviours

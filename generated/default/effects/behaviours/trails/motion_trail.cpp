// MotionTrailBehaviour (id 24, table 0x8200FB4C; also SpiralTrail): one object at most; every
// request restarts it at the new position, and its update lays particle pairs winding around the
// restart's axis along the way travelled since the last update, into a ring of 512, then ages,
// jitters and lifts them. Slot 2 is the base class's Trigger.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/trails/trail_groups.h"
#include "effects/behaviours/trails/trails_api.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/particles/particles_records.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

using vdk::ppc::Fmadd;

vdk::GuestPtr<MotionTrail> Self(uint32_t object) {
  return vdk::GuestPtr<MotionTrail>{object};
}

// A new particle's size: one rand() scaled into the size range.
float ParticleSize() {
  const float r = RandAsFloat() * *image::kImageFloat539C;
  return Fmadd(r, *image::kRandomScale, *image::kHalf) * *image::kImageFloatFAA0;
}

struct Vec {
  float x, y, z;
};

// The winding offset of pass's pair: a unit vector across the axis turned by the phase angle,
// scaled to the radius.
Vec WindingOffset(const Vec& v, float phase) {
  const int32_t i1 = vdk::ppc::ConvertToInt32TowardZero(*image::kImageFloatFA98 * phase);
  const int32_t i2 = vdk::ppc::ConvertToInt32TowardZero(*image::kImageFloatFA90 * phase);
  const float sn = EffectSineEntry(static_cast<uint32_t>(i2));
  const float cs = EffectSineEntry(128u - static_cast<uint32_t>(i1));
  const float hl = std::sqrt(Fmadd(v.x, v.x, v.y * v.y));
  const float m = *image::kOne / hl;
  const Vec u{-v.y * m, v.x * m, *image::kZero * m};
  const Vec c{Fmadd(v.y, u.z, -(u.y * v.z)), Fmadd(v.z, u.x, -(v.x * u.z)),
              Fmadd(v.x, u.y, -(u.x * v.y))};
  const Vec r{Fmadd(cs, c.x, u.x * sn), Fmadd(cs, c.y, u.y * sn), Fmadd(cs, c.z, u.z * sn)};
  const float radius = *image::kImageFloatF40C;
  return Vec{r.x * radius, r.y * radius, r.z * radius};
}

// Writes one new particle at slot w of the ring and counts it.
void LayParticle(const vdk::GuestPtr<MotionTrail>& self, const Vec& at, const Vec& v) {
  const uint32_t w = self->write_index & kMotionTrailRingMask;
  MotionTrailParticle& p = self->ring[w];
  p.position.x = at.x;
  p.position.y = at.y;
  p.position.z = at.z;
  p.velocity.x = -v.x;
  p.velocity.y = -v.y;
  p.velocity.z = -v.z;
  p.size = ParticleSize();
  p.fade = static_cast<float>(*image::kOne);
  p.life = static_cast<float>(*image::kImageFloat91D4);
  self->live = self->live + 1;
  self->write_index = (w + 1) & kMotionTrailRingMask;
}

// The emission of an update that follows a restart.
void Emit(const vdk::GuestPtr<MotionTrail>& self, float dt) {
  float g = *image::kImageFloatFB60 * dt;
  const uint32_t linked = self->restarted_before;
  const Vec position{self->base.position.x, self->base.position.y, self->base.position.z};
  uint32_t count = 1;
  Vec cur = position;
  Vec step{*image::kZero, *image::kZero, *image::kZero};
  if (linked != 0) {
    const int32_t n = vdk::ppc::ConvertToInt32TowardZero(
        dt / *engine::game::kFrameTickLength + *image::kHalf);
    count = 2u * static_cast<uint32_t>(n);
    // At most kMotionTrailMaxPasses passes: their reserves (four slots each) fill the ring, and
    // more would overwrite this update's own particles.
    if (count > kMotionTrailMaxPasses) count = kMotionTrailMaxPasses;
    const float inv = *image::kOne / static_cast<float>(count);
    const Vec previous{self->previous_position.x, self->previous_position.y,
                       self->previous_position.z};
    step = Vec{(position.x - previous.x) * inv, (position.y - previous.y) * inv,
               (position.z - previous.z) * inv};
    g = g * inv;
    cur = Vec{previous.x + step.x, previous.y + step.y, previous.z + step.z};
  }
  // Room: four particles reserved per pass; at most the live ones are dropped.
  uint32_t live = self->live;
  if (live > kMotionTrailRingSize) live = kMotionTrailRingSize;
  const uint32_t room = 4u * count;
  if (live + room >= kMotionTrailRingSize) {
    const uint32_t dropped = room < live ? room : live;
    live -= dropped;
    self->start_index = (self->start_index + dropped) & kMotionTrailRingMask;
  }
  self->live = live;
  if (count == 0) return;
  const Vec v{self->axis.x, self->axis.y, self->axis.z};
  const float period = *image::kAnglePeriod;
  for (uint32_t remaining = count; remaining-- > 0;) {
    float a = self->phase + g;
    if (!(a < period)) a = a - period;
    self->phase = a;
    const Vec o = WindingOffset(v, a);
    LayParticle(self, Vec{cur.x + o.x, cur.y + o.y, cur.z + o.z}, v);
    LayParticle(self, Vec{cur.x - o.x, cur.y - o.y, cur.z - o.z}, v);
    if ((linked & remaining) != 0) {
      cur = Vec{cur.x + step.x, cur.y + step.y, cur.z + step.z};
    }
  }
}

// Ages, jitters and lifts every live particle; retires the expired ones, oldest first.
void Age(const vdk::GuestPtr<MotionTrail>& self, float dt) {
  uint32_t live = self->live;
  if (live > kMotionTrailRingSize) live = kMotionTrailRingSize;
  const float zero = *image::kZero;
  const float s = *image::kRandomScale;
  const float jitter = *image::kImageFloatFAA0;
  const float centre = *image::kImageFloat99AC;
  uint32_t k = self->start_index & kMotionTrailRingMask;
  for (uint32_t i = 0; i < live; ++i) {
    MotionTrailParticle& p = self->ring[k];
    const float life = p.life - dt;
    p.life = life;
    if (life > zero) {
      const float fade = p.fade - dt;
      p.fade = fade;
      const float f = fade < zero ? zero : fade;
      const float q = dt * f;
      const float rx = RandAsFloat();
      p.position.x = p.position.x + Fmadd(p.velocity.x, q, Fmadd(rx * jitter, s, -centre));
      const float ry = RandAsFloat();
      p.position.y = p.position.y + Fmadd(p.velocity.y, q, Fmadd(ry * jitter, s, -centre));
      p.position.z = p.position.z + Fmadd(p.size, *image::kImageFloat56A4,
                                          Fmadd(*image::kOne - f, dt, p.velocity.z * q));
    } else {
      self->start_index = (self->start_index + 1) & kMotionTrailRingMask;
      self->live = self->live - 1;
    }
    k = (k + 1) & kMotionTrailRingMask;
  }
}

}  // namespace

uint32_t GetMotionTrail() {
  vdk::guest::Enter(kGetMotionTrail);
  return *kMotionTrailHandle;
}
VDK_GUEST_FUNCTION(kGetMotionTrail, GetMotionTrail);

void SetMotionTrail(uint32_t handle) {
  vdk::guest::Enter(kSetMotionTrail);
  *kMotionTrailHandle = handle;
}
VDK_GUEST_FUNCTION(kSetMotionTrail, SetMotionTrail);

uint32_t ConstructMotionTrail(uint32_t object) {
  vdk::guest::Enter(kConstructMotionTrail);
  const auto self = Self(object);
  self->live = 0;
  self->base.vptr = kMotionTrailVtable;
  const uint32_t zero = image::kZero.address();
  CopyGuestWord(self.Field(&MotionTrail::phase).address(), zero);
  const uint32_t previous = self.Field(&MotionTrail::previous_position).address();
  for (uint32_t i = 0; i < 3; ++i) CopyGuestWord(previous + 4 * i, zero);
  self->write_index = 0;
  self->start_index = 0;
  self->restarted = 0;
  self->restarted_before = 0;
  return object;
}
VDK_GUEST_FUNCTION(kConstructMotionTrail, ConstructMotionTrail);

uint32_t FinishMotionTrail(uint32_t object) {
  vdk::guest::Enter(kFinishMotionTrail);
  *kMotionTrailHandle = 0;
  Self(object)->base.finished = 1;
  return object;
}
VDK_GUEST_FUNCTION(kFinishMotionTrail, FinishMotionTrail);

uint32_t DestructMotionTrail(uint32_t object) {
  vdk::guest::Enter(kDestructMotionTrail);
  return StoreTable(object, kEffectBehaviourVtable);
}
VDK_GUEST_FUNCTION(kDestructMotionTrail, DestructMotionTrail);

void StartMotionTrail(uint32_t object, uint32_t position, uint32_t axis, uint32_t material,
                      float /*value*/) {
  vdk::guest::Enter(kStartMotionTrail);
  // The object of a smaller class (a reuse-mode re-start, a word naming another object).
  if (!HoldsBehaviourBytes(object, kMotionTrailSize)) return;
  const auto self = Self(object);
  self->restarted = 1;
  if (self->restarted_before != 0) self->previous_position = self->base.position;
  self->base.finished = 0;
  // Vectors naming no guest memory (spawn arguments) leave the fields as they were.
  if (vdk::guest::Holds<Vector3>(position)) {
    self->base.position = vdk::guest::At<Vector3>(position);
  }
  const vdk::GuestPtr<EffectBehaviour> base{object};
  CopyGuestWord(base.Field(&EffectBehaviour::scale).address(), image::kOne.address());
  self->base.material = material;
  CopyGuestWord(base.Field(&EffectBehaviour::start_time).address(),
                particles::kEffectTime.address());
  if (vdk::guest::Holds<Vector3>(axis)) self->axis = vdk::guest::At<Vector3>(axis);
}
VDK_GUEST_FUNCTION(kStartMotionTrail, StartMotionTrail);

void UpdateMotionTrail(uint32_t object) {
  vdk::guest::Enter(kUpdateMotionTrail);
  const auto self = Self(object);
  const float dt = *particles::kEffectFrameDelta;
  if (self->restarted != 0) Emit(self, dt);
  self->restarted_before = static_cast<uint32_t>(self->restarted);
  if (self->live == 0) {
    self->base.finished = 1;
  } else {
    Age(self, dt);
  }
  self->restarted = 0;
}
VDK_GUEST_FUNCTION(kUpdateMotionTrail, UpdateMotionTrail);

void DrawMotionTrail(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kDrawMotionTrail);
  const auto self = Self(object);
  uint32_t live = self->live;
  if (live > kMotionTrailRingSize) live = kMotionTrailRingSize;
  const uint32_t ring = self.Field(&MotionTrail::ring).address();
  const uint32_t start = self->start_index;
  for (uint32_t j = 0; j < live; ++j) {
    const uint32_t k = (start + j) & kMotionTrailRingMask;
    const MotionTrailParticle& p = self->ring[k];
    render::passes::kDrawTimedMaterialBillboard(
        ring + k * static_cast<uint32_t>(sizeof(MotionTrailParticle)), self->base.material,
        p.size, p.size, view, 1);
  }
}
VDK_GUEST_FUNCTION(kDrawMotionTrail, DrawMotionTrail);

}  // namespace tavo::effects::behaviours

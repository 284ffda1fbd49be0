// SpriteStreamBehaviour (id 32): a row of up to 64 flat quads along a line from the position. The
// records flow outward with the emission clock; once per interval the ring turns by one so that a
// new record starts at the head. Records fade in near the start and out near the end. Nothing
// here allocates or frees.
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/swarms/swarms_api.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/vectors/vectors_api.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

using vdk::ppc::Fmadd;

SpriteStreamBehaviour& Stream(uint32_t object) {
  return vdk::guest::At<SpriteStreamBehaviour>(object);
}

// The record count, never more than the ring holds.
uint32_t RecordCount(const SpriteStreamBehaviour& s) {
  const uint32_t n = s.count;
  return n < kStreamRecordCount ? n : kStreamRecordCount;
}

// The ring walk: n records from the head, the index returning to 0 at n. A head at or past n (a
// layout re-made shorter, or a forged word) is taken modulo n, so no walk leaves the ring.
struct RingWalk {
  uint32_t n;
  uint32_t index;
  explicit RingWalk(const SpriteStreamBehaviour& s)
      : n(RecordCount(s)), index(n == 0 ? 0 : s.head % n) {}
  uint32_t Next() {
    const uint32_t at = index;
    if (++index >= n) index = 0;
    return at;
  }
};

// The alpha of a record at distance d: the ramp in near the start, out near the end.
float RampAlpha(const SpriteStreamBehaviour& s, float d) {
  const float full = *image::kColourByteScale;
  const float fade = s.fade_distance;
  if (fade > d) return full * d / fade;
  if (s.fade_out_start < d) return full - full * (d - s.fade_out_start) / fade;
  return full;
}

// Size, distance and centre of a record at distance d with the growth factor g.
void PlaceRecord(SpriteStreamBehaviour& s, StreamRecord& r, float g, float d) {
  r.size = s.base_size * g;
  r.distance = d;
  r.centre.x = Fmadd(s.direction.x, d, s.base.position.x);
  r.centre.y = Fmadd(s.direction.y, d, s.base.position.y);
  r.centre.z = Fmadd(s.direction.z, d, s.base.position.z);
}

// Lays the stream out: takes the pending spawn parameters, sets the count and spacing of the
// records, and the direction and its two axes.
void LayOutStream(uint32_t object, uint32_t second, float value) {
  SpriteStreamBehaviour& s = Stream(object);
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const bool armed = *particles::kSpawnOverrideFlag != 0;
  const auto params = particles::kEffectParameterBlock;
  if (armed) {
    s.spacing = float{params[0]};
    const float p1 = params[1];
    s.base_size = p1 == zero ? *image::kImageFloat5DA0 : p1;
    const float p2 = params[2];
    s.size_growth = (p2 == zero ? *image::kImageFloat5DA0 : p2) / s.base_size;
    s.fade_distance = float{params[4]};
    s.lifetime = float{params[6]};
    s.flags = static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(params[7]));
  }
  GuestVector v{zero, zero, zero};
  ReadVector3(second, v);
  const float x = v.x, y = v.y, z = v.z;
  const float squared = Fmadd(z, z, Fmadd(y, y, x * x));
  const float length = squared > zero
                           ? static_cast<float>(vdk::ppc::SquareRootSingle(squared))
                           : squared;
  s.length = length;
  // The low word of the 64-bit truncation, unsigned: negative and huge quotients give more than
  // the ring holds and are cut to it.
  uint32_t n = static_cast<uint32_t>(
      vdk::ppc::ConvertToInt64TowardZero(*image::kHalf + length / s.spacing));
  if (n > kStreamRecordCount) n = kStreamRecordCount;
  s.count = n;
  const float g = n != 0 ? one / static_cast<float>(n - 1) : one;
  s.spacing = length * g;
  s.growth_per_record = s.size_growth * g;
  s.fade_out_start = length - s.fade_distance;
  if (s.fade_distance != zero) s.inverse_fade = one / s.fade_distance;
  if (armed) s.interval = (length / float{params[5]}) * g;
  // Emission stops interval x n before the lifetime so that the last record travels the whole
  // line; with the emit-to-end flag it goes on to the lifetime itself (an end left at 0.0 would
  // stop it at once).
  if (s.lifetime != zero) {
    s.emission_end = (s.flags & kStreamEmitToEnd) == 0
                         ? s.lifetime - s.interval * static_cast<float>(n)
                         : float{s.lifetime};
  }
  if (x == zero) {
    s.base.finished = 1;
    return;
  }
  const float inverse =
      one / static_cast<float>(vdk::ppc::SquareRootSingle(Fmadd(z, z, Fmadd(x, x, y * y))));
  s.direction.x = x * inverse;
  s.direction.y = y * inverse;
  s.direction.z = z * inverse;
  particles::kPerpendicularVector(object + offsetof(SpriteStreamBehaviour, direction),
                                  object + offsetof(SpriteStreamBehaviour, side_axis),
                                  object + offsetof(SpriteStreamBehaviour, long_axis));
  if (value == *image::kTwo) {
    RingWalk walk(s);
    for (uint32_t k = 0; k < walk.n; ++k) {
      s.records[walk.Next()].state = k == 0 ? kStreamWaiting : kStreamSpent;
    }
  }
}

}  // namespace

uint32_t ConstructSpriteStream(uint32_t object) {
  vdk::guest::Enter(kConstructSpriteStream);
  SpriteStreamBehaviour& s = Stream(object);
  const float zero = *image::kZero;
  const float one = *image::kOne;
  s.base.vptr = kSpriteStreamVtable;
  s.base_size = *image::kImageFloat93AC;
  s.emission_clock = zero;
  s.travel_time = zero;
  s.age = zero;
  s.head = 0;
  s.mode = kStreamContinuous;
  s.count = 0;
  s.layout_switch = 1;
  s.spacing = one;
  s.growth_per_record = one;
  s.interval = *image::kHalf;
  s.fade_distance = one;
  s.inverse_fade = one;
  s.lifetime = zero;
  s.emission_end = zero;
  s.flags = 0;
  return object;
}
VDK_GUEST_FUNCTION(kConstructSpriteStream, ConstructSpriteStream);

uint32_t DestroySpriteStream(uint32_t object) {
  vdk::guest::Enter(kDestroySpriteStream);
  return StoreTable(object, kEffectBehaviourVtable);
}
VDK_GUEST_FUNCTION(kDestroySpriteStream, DestroySpriteStream);

uint32_t DeleteSpriteStream(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kDeleteSpriteStream);
  StoreTable(object, kEffectBehaviourVtable);
  FreeBehaviourByBaseRule(object, flags);
  return object;
}
VDK_GUEST_FUNCTION(kDeleteSpriteStream, DeleteSpriteStream);

void InitSpriteStream(uint32_t object, uint32_t position, uint32_t second, uint32_t material,
                      float value) {
  vdk::guest::Enter(kInitSpriteStream);
  // The factory refuses a smaller object; a direct caller may hand one over: leave it alone.
  if (!HoldsBehaviourBytes(object, sizeof(SpriteStreamBehaviour))) return;
  kInitEffectBehaviour(object, position, material);
  SpriteStreamBehaviour& s = Stream(object);
  if (value == *image::kZero) {
    s.mode = kStreamOneShot;
    s.travel_time = float{s.emission_clock};
  } else if (value == *image::kOne) {
    s.mode = kStreamContinuous;
  }
  if (s.layout_switch == 0) return;
  LayOutStream(object, second, value);
}
VDK_GUEST_FUNCTION(kInitSpriteStream, InitSpriteStream);

void UpdateSpriteStream(uint32_t object) {
  vdk::guest::Enter(kUpdateSpriteStream);
  SpriteStreamBehaviour& s = Stream(object);
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const float dt = *particles::kEffectFrameDelta;
  s.emission_clock = s.emission_clock + dt;
  s.age = s.age + dt;
  bool emit = s.emission_clock >= s.interval;
  if (s.lifetime != zero) {
    if (s.emission_end < s.age) emit = false;
    if (s.lifetime < s.age) {
      s.base.finished = 1;
      return;
    }
  }
  const float rate = one / s.interval;
  const float p = rate * s.emission_clock;
  const uint32_t n = RecordCount(s);
  if (s.mode == kStreamOneShot) {
    s.travel_time = s.travel_time + dt;
    uint32_t k = 0;
    if (s.travel_time > zero) {
      k = static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(s.travel_time * rate));
    }
    // A stream with no records is finished at once (n - 1 would wrap).
    if (n == 0 || k >= n - 1) s.base.finished = 1;
  }
  float growth = s.growth_per_record * p + one;
  float d = s.spacing * p;
  RingWalk walk(s);
  for (uint32_t i = 0; i < walk.n; ++i) {
    StreamRecord& r = s.records[walk.Next()];
    if (r.state == kStreamWaiting && emit) r.state = kStreamEmitted;
    if (r.state != kStreamSpent) r.alpha = RampAlpha(s, d);
    PlaceRecord(s, r, growth, d);
    growth = growth + s.growth_per_record;
    d = d + s.spacing;
  }
  if (!emit) return;
  s.emission_clock = s.emission_clock - s.interval;
  if (walk.n == 0) return;
  const uint32_t head = s.head % walk.n;
  const uint32_t new_head = head == 0 ? walk.n - 1 : head - 1;
  s.head = new_head;
  StreamRecord& r = s.records[new_head];
  if (s.mode == kStreamOneShot) {
    r.alpha = zero;
    r.state = kStreamSpent;
    return;
  }
  const float q = s.emission_clock / s.interval;
  const float distance = s.spacing * q;
  PlaceRecord(s, r, s.growth_per_record * q + one, distance);
  r.state = kStreamWaiting;
  r.alpha = RampAlpha(s, distance);
}
VDK_GUEST_FUNCTION(kUpdateSpriteStream, UpdateSpriteStream);

void DrawSpriteStream(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kDrawSpriteStream);
  SpriteStreamBehaviour& s = Stream(object);
  const uint32_t side = object + offsetof(SpriteStreamBehaviour, side_axis);
  const uint32_t along = object + offsetof(SpriteStreamBehaviour, long_axis);
  RingWalk walk(s);
  for (uint32_t i = 0; i < walk.n; ++i) {
    const uint32_t index = walk.Next();
    const StreamRecord& r = s.records[index];
    render::passes::kSetRenderAlpha(r.alpha);
    const uint32_t centre = object + offsetof(SpriteStreamBehaviour, records) +
                            index * sizeof(StreamRecord) + offsetof(StreamRecord, centre);
    render::passes::kDrawMaterialOrientedQuad(centre, s.base.material, r.size, r.size, view, 0,
                                              side, along);
  }
}
VDK_GUEST_FUNCTION(kDrawSpriteStream, DrawSpriteStream);

}  // namespace tavo::effects::behaviours

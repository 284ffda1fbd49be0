// The ring column (id 22; also the quad stack): 25 rings stacked above a centre, each in its own
// tilted plane, their sizes scrolling through the image's profile while the game keeps feeding
// the column; unfed, it fades out through a countdown and then finishes.
//
// Each ring names its two axes by guest address inside the object. The effect heap may move the
// object between two calls, so the draw never follows a stored address: ring j's axes are pair
// (j - phase) mod 25, the pair the set-up and every phase step hand it, and the update writes the
// current addresses back.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/math.h>

#include "effects/behaviours/rings/rings_api.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/vectors/vectors_api.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

using vdk::GuestPtr;

using Column = GuestPtr<RingColumnBehaviour>;

constexpr uint32_t kFirstAxesOffset = offsetof(RingColumnBehaviour, first_axes);
constexpr uint32_t kSecondAxesOffset = offsetof(RingColumnBehaviour, second_axes);

float Profile(uint32_t i) {
  return static_cast<float>(static_cast<int32_t>(kRingProfile[i]));
}

// The ring the walk starts at; a phase outside the rings starts at ring 0.
uint32_t StartRing(Column column) {
  const uint32_t phase = column->phase;
  return phase < kRingColumnRings ? phase : 0;
}

// The axis pair ring j holds: the walk from the phase hands pair m to ring phase + m.
uint32_t PairOf(uint32_t ring, uint32_t start) {
  return (ring + kRingColumnRings - start) % kRingColumnRings;
}

void GiveAxes(uint32_t object, uint32_t ring, uint32_t pair) {
  const Column column{object};
  RingColumnRing& r = column->rings[ring];
  r.first_axis = object + kFirstAxesOffset + 12 * pair;
  r.second_axis = object + kSecondAxesOffset + 12 * pair;
}

// Hands the pairs out again from the phase: ring phase + m gets pair m.
void HandOutAxes(uint32_t object) {
  const uint32_t start = StartRing(Column{object});
  for (uint32_t ring = 0; ring < kRingColumnRings; ++ring)
    GiveAxes(object, ring, PairOf(ring, start));
}

// Builds the 25 axis pairs from the horizontal direction and gives pair k and its height to ring k.
// The direction is normalised with its z cleared, and written back to the caller's vector only
// when that names guest memory (an unreadable one reads as zeros).
void BuildRings(uint32_t object, uint32_t direction) {
  const Column column{object};
  GuestVector dir = ReadVectorOrZero(direction);
  dir.z = *image::kZero;
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const float l2 = dir.x * dir.x + dir.y * dir.y;
  float c = *image::kImageFloatFB20;
  float s = c;
  if (l2 != zero) {
    const float f = one / static_cast<float>(vdk::crt::Sqrt(l2));
    dir.x = dir.x * f;
    dir.y = dir.y * f;
    float theta = static_cast<float>(vdk::crt::Acos(static_cast<float>(dir.x)));
    if (dir.y < zero) theta = dir.x < zero ? *image::kAnglePeriod - theta : -theta;
    const float a = theta + *image::kImageFloatFB24;
    c = static_cast<float>(vdk::crt::Cos(a));
    s = static_cast<float>(vdk::crt::Sin(a));
  }
  if (vdk::guest::Holds<Vector3>(direction)) StoreVector(vdk::guest::At<Vector3>(direction), dir);
  float r = *image::kImageFloatFB1C;
  float h = column->base_height;
  float dz = one;
  vdk::guest::StackLocal<Vector3> v;
  for (uint32_t k = 0; k < kRingColumnRings; ++k) {
    column->rings[k].height = h;
    const float x = r * c;
    const float y = r * s;
    const float f = one / static_cast<float>(vdk::crt::Sqrt(x * x + y * y + dz * dz));
    v->x = x * f;
    v->y = y * f;
    v->z = dz * f;
    particles::kPerpendicularVector(v.address(), object + kFirstAxesOffset + 12 * k,
                                    object + kSecondAxesOffset + 12 * k);
    GiveAxes(object, k, k);
    h = h + *image::kImageFloat9AA4;
    r = r + *image::kImageFloatFB18;
    dz = v->z;
  }
  column->active = 1;
}

}  // namespace

uint32_t ConstructRingColumn(uint32_t object) {
  vdk::guest::Enter(kConstructRingColumn);
  const Column column{object};
  column->base.vptr = kRingColumnVtable;
  column->scale = *image::kImageFloatFB10;
  column->angle = *image::kZero;
  for (uint32_t k = 0; k < kRingColumnRings; ++k) {
    column->rings[k].size = Profile(k) * column->scale;
    column->rings[k].alpha = *image::kColourByteScale;
  }
  column->countdown = *image::kZero;
  column->active = 0;
  column->fed = 1;
  column->phase = 0;
  column->age = *image::kOne;
  return object;
}
VDK_GUEST_FUNCTION(kConstructRingColumn, ConstructRingColumn);

uint32_t IgnoreRingColumnTrigger(uint32_t /*object*/) {
  vdk::guest::Enter(kIgnoreRingColumnTrigger);
  return 0;
}
VDK_GUEST_FUNCTION(kIgnoreRingColumnTrigger, IgnoreRingColumnTrigger);

uint32_t DestroyRingColumn(uint32_t object) {
  vdk::guest::Enter(kDestroyRingColumn);
  return StoreTable(object, kEffectBehaviourVtable);
}
VDK_GUEST_FUNCTION(kDestroyRingColumn, DestroyRingColumn);

void InitRingColumn(uint32_t object, uint32_t position, uint32_t direction, uint32_t material,
                    float /*value*/) {
  vdk::guest::Enter(kInitRingColumn);
  const Column column{object};
  const GuestVector at = ReadVectorOrZero(position);
  column->base.finished = 0;
  StoreVector(column->base.position, at);
  column->base.scale = *image::kOne;
  column->base.material = material;
  column->base.start_time = *particles::kEffectTime;
  column->centre_x = at.x;
  column->centre_y = at.y;
  column->base_height = at.z - *image::kImageFloat539C;
  if (column->active == 0) BuildRings(object, direction);
  column->fed = 1;
  column->angle = column->angle + *particles::kEffectFrameDelta * *image::kImageFloatFB14;
  column->age = *image::kZero;
}
VDK_GUEST_FUNCTION(kInitRingColumn, InitRingColumn);

void UpdateRingColumn(uint32_t object) {
  vdk::guest::Enter(kUpdateRingColumn);
  const Column column{object};
  if (column->active == 0) return;
  HandOutAxes(object);
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const float full = *image::kColourByteScale;
  const float dt = *particles::kEffectFrameDelta;
  const float age = column->age + dt;
  column->age = age;
  const float o = *image::kImageFloat9BD0 * age;
  const float fade_in = std::min(o, one);
  const float rest = one - fade_in;
  const bool not_fed = column->fed == 0;
  float fade_out = one;
  if (not_fed) {
    // A zero countdown starts the fade-out. A countdown that the step takes down to exactly
    // zero is stored as -0 (equal to zero for the fade) so that the next update ends the column
    // instead of starting the fade-out over, which would keep an unfed column alive for good.
    float c = column->countdown;
    if (c == zero && !std::signbit(c)) {
      c = *image::kImageFloat9D84;
    } else if (c > zero) {
      c = c - dt;
      if (c == zero) c = -0.0f;
    } else {
      column->active = 0;
      c = zero;
      column->angle = zero;
    }
    column->countdown = c;
    fade_out = std::min(*image::kImageFloatFB30 * c, one);
  }
  column->angle = dt * *image::kImageFloatFB14 + column->angle;
  const float scale = column->scale;
  uint32_t j = StartRing(column);
  float h = column->base_height;
  float t = one;
  for (uint32_t i = 0; i < kRingColumnRings; ++i) {
    RingColumnRing& ring = column->rings[j];
    if (ring.alpha != zero) {
      ring.size = (Profile(i) * rest + Profile(i + 1) * fade_in) * scale;
      float alpha = i == 0 ? full * fade_in : i == kRingColumnRings - 1 ? full * rest : full;
      if (not_fed && fade_out <= t) {
        alpha = (fade_out - t) * full;
        if (!(alpha > zero)) alpha = zero;
      }
      if (alpha > full) alpha = full;
      ring.alpha = alpha;
      ring.height = h;
    }
    h = h + *image::kImageFloat9AA4;
    t = t - *image::kImageFloatFB2C;
    j = j + 1 < kRingColumnRings ? j + 1 : 0;
  }
  if (!not_fed && column->age >= *image::kImageFloatFB28) {
    const float k = o - one;
    column->age = column->age - *image::kImageFloatFB28;
    column->phase = (column->phase - 8) & 24;
    RingColumnRing& born = column->rings[StartRing(column)];
    born.alpha = k * full;
    born.size = ((one - k) + k) * *image::kImageFloat99DC * scale;
    born.height = k * *image::kImageFloat9AA4 + column->base_height;
    HandOutAxes(object);
  }
  column->fed = 0;
}
VDK_GUEST_FUNCTION(kUpdateRingColumn, UpdateRingColumn);

void DrawRingColumn(uint32_t object, uint32_t /*view*/) {
  vdk::guest::Enter(kDrawRingColumn);
  const Column column{object};
  if (column->active == 0) {
    column->base.finished = 1;
    return;
  }
  vdk::guest::StackLocal<Vector3> centre;
  centre->x = column->centre_x;
  centre->y = column->centre_y;
  const uint32_t start = StartRing(column);
  const uint32_t material = column->base.material;
  float a = column->angle;
  for (uint32_t j = 0; j < kRingColumnRings; ++j) {
    const RingColumnRing ring = column->rings[j];
    centre->z = ring.height;
    if (ring.alpha >= *image::kZero) {
      const uint32_t pair = PairOf(j, start);
      render::passes::kSetRenderAlpha(ring.alpha);
      render::passes::kDrawRotatedOrientedQuad(centre.address(), material, ring.size, ring.size, a,
                                               object + kFirstAxesOffset + 12 * pair,
                                               object + kSecondAxesOffset + 12 * pair);
    }
    a = a + *image::kImageFloatFB34;
  }
}
VDK_GUEST_FUNCTION(kDrawRingColumn, DrawRingColumn);

}  // namespace tavo::effects::behaviours

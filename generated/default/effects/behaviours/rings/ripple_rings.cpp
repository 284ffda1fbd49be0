// The ripple rings (id 23; also the axis rings): four rings in the plane across the spawn
// direction, one restarted as the newest every period; each grows, drifts along the main axis and
// fades with its phase. Told to stop, recycled rings are switched off and the behaviour finishes
// three periods later.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/rings/rings_api.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/vectors/vectors_api.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

using vdk::GuestPtr;
using Ripples = GuestPtr<RippleRingsBehaviour>;

// Wraps ring indices, which works because the count is a power of two. Adding the mask itself
// steps back by one: (0 + 3) & 3 is 3.
constexpr uint32_t kRingMask = kRippleRingCount - 1;

// Component axis of v; a selector beyond z reads z.
float Component(const Vector3& v, uint32_t axis) {
  switch (std::min<uint32_t>(axis, 2)) {
    case 0:
      return v.x;
    case 1:
      return v.y;
    default:
      return v.z;
  }
}
// Clamps the selector as Component does, so a value read and a value written with the same
// selector refer to the same axis.
void SetComponent(Vector3& v, uint32_t axis, float value) {
  switch (std::min<uint32_t>(axis, 2)) {
    case 0:
      v.x = value;
      break;
    case 1:
      v.y = value;
      break;
    default:
      v.z = value;
      break;
  }
}

}  // namespace

// Sizes, alphas and offsets are not set here; the first update derives them from these states and
// the phase. With ring 0 as the newest, ring 3 is the first to be recycled.
uint32_t ConstructRippleRings(uint32_t object) {
  vdk::guest::Enter(kConstructRippleRings);
  const Ripples rings{object};
  rings->base.vptr = kRippleRingsVtable;
  rings->running = 1;
  rings->size_scale = *image::kImageFloat93AC;
  rings->period_timer = *image::kZero;
  rings->stop_timer = *image::kZero;
  rings->newest = 0;
  rings->rings[0].state = kRippleFadingIn;
  for (uint32_t i = 1; i < kRippleRingCount; ++i)
    rings->rings[i].state = kRippleFadingOut;
  return object;
}
VDK_GUEST_FUNCTION(kConstructRippleRings, ConstructRippleRings);

uint32_t DestroyRippleRings(uint32_t object) {
  vdk::guest::Enter(kDestroyRippleRings);
  return StoreTable(object, kEffectBehaviourVtable);
}
VDK_GUEST_FUNCTION(kDestroyRippleRings, DestroyRippleRings);

// Mode 0 stops the rings, 1 runs them and 2 leaves just the newest one lit; other values change
// neither the running flag nor the rings. The period timer is not reset, so a start on a live
// object keeps its phase.
void InitRippleRings(uint32_t object, uint32_t position, uint32_t direction, uint32_t material,
                     float mode) {
  vdk::guest::Enter(kInitRippleRings);
  const Ripples rings{object};
  // Unreadable vectors (0 or unmapped) read as zeros; the axes come from a stack copy.
  const GuestVector d = ReadVectorOrZero(direction);
  rings->base.finished = 0;
  StoreVector(rings->base.position, ReadVectorOrZero(position));
  rings->base.scale = *image::kOne;
  rings->base.material = material;
  rings->base.start_time = *particles::kEffectTime;
  vdk::guest::StackLocal<Vector3> along;
  StoreVector(*along, d);
  particles::kPerpendicularVector(along.address(),
                                  object + offsetof(RippleRingsBehaviour, first_axis),
                                  object + offsetof(RippleRingsBehaviour, second_axis));
  const float zero = *image::kZero;
  // Takes the first non-zero component, not the largest: (0, 0.1, 5) gives y. A zero direction
  // gives z.
  rings->axis = d.x != zero ? 0 : d.y != zero ? 1 : 2;
  if (mode == zero) {
    rings->running = 0;
    // Counting from the current period's progress makes the finish fall on a period boundary:
    // stopped at 0.2 with a period of 0.5, the count reaches 1.5 after another 1.3, at the third
    // wrap.
    rings->stop_timer = rings->period_timer;
  } else if (mode == *image::kOne) {
    rings->running = 1;
  } else if (mode == *image::kTwo) {
    // The running flag stays as it was; while it is 1, the rings switched off here come back one
    // per period as they are recycled.
    const uint32_t newest = rings->newest & kRingMask;
    for (uint32_t i = 0; i < kRippleRingCount; ++i)
      rings->rings[i].state = i == newest ? kRippleFadingIn : kRippleOff;
  }
}
VDK_GUEST_FUNCTION(kInitRippleRings, InitRippleRings);

void UpdateRippleRings(uint32_t object) {
  vdk::guest::Enter(kUpdateRippleRings);
  const Ripples rings{object};
  const float dt = *particles::kEffectFrameDelta;
  const float growth = *kRippleGrowth;
  const float drift = *kRippleDrift;
  const float two = *image::kTwo;
  const float one = *image::kOne;
  const float period = *image::kHalf;
  const float full = *image::kColourByteScale;
  const float fade_step = *image::kImageFloatF69C;
  const float t = rings->period_timer + dt;
  rings->period_timer = t;
  const bool restart = !(t < period);
  const float p = t * two;
  if (rings->running == 0) {
    rings->stop_timer = rings->stop_timer + dt;
    if (rings->stop_timer > *image::kZero) {
      const float n = rings->stop_timer * two;
      // Truncation counts whole periods: 1.4 gives 2.8, so 2, and 1.5 gives 3. The test above
      // keeps a negative timer from turning into a huge unsigned count.
      const uint32_t periods = static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(n));
      if (periods >= 3) rings->base.finished = 1;
    }
  }
  // Ring k of the walk has phase p + k: its growth, drift and fade advance by one step per ring.
  float grown = growth * p;
  float drifted = drift * p;
  float faded = fade_step * p;
  const uint32_t newest = rings->newest & kRingMask;
  for (uint32_t k = 0; k < kRippleRingCount; ++k) {
    RippleRing& ring = rings->rings[(newest + k) & kRingMask];
    // This test comes before the fade-out test so that a ring leaving its fade-in gets its
    // fade-out alpha in the same update.
    if (ring.state == kRippleFadingIn) {
      if (restart) {
        ring.state = kRippleFadingOut;
      } else {
        ring.alpha = full * p;
      }
    }
    if (ring.state == kRippleFadingOut) ring.alpha = *image::kImageFloat9D20 - faded;
    ring.size = rings->size_scale * (one + grown);
    ring.offset = drifted;
    grown = grown + growth;
    drifted = drifted + drift;
    faded = faded + fade_step;
  }
  if (!restart) return;
  // Carrying the remainder over keeps the restart rate independent of the frame length: t = 0.52
  // leaves 0.02, so q is 0.04.
  const float left = t - period;
  rings->period_timer = left;
  // The oldest ring, last in the walk, becomes the newest. The others move up one place while p
  // drops by one, so their phases run on without a jump.
  const uint32_t reborn = (newest + kRingMask) & kRingMask;
  rings->newest = reborn;
  const float q = left * two;
  RippleRing& ring = rings->rings[reborn];
  if (rings->running == 1) {
    ring.size = rings->size_scale * (one + growth * q);
    ring.alpha = full * q;
    ring.offset = drift * q + Component(rings->base.position, rings->axis);
    ring.state = kRippleFadingIn;
  } else if (rings->running == 0) {
    // The walk leaves an off ring's alpha alone and the draw does not test the state, so the zero
    // has to be stored here.
    ring.alpha = *image::kZero;
    ring.state = kRippleOff;
  }
}
VDK_GUEST_FUNCTION(kUpdateRippleRings, UpdateRippleRings);

void DrawRippleRings(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kDrawRippleRings);
  const Ripples rings{object};
  const uint32_t axis = rings->axis;
  const Vector3 position = rings->base.position;
  const uint32_t material = rings->base.material;
  const uint32_t first_axis = object + offsetof(RippleRingsBehaviour, first_axis);
  const uint32_t second_axis = object + offsetof(RippleRingsBehaviour, second_axis);
  // The loop rewrites just the main-axis component; the other two keep the spawn position.
  vdk::guest::StackLocal<Vector3> centre;
  *centre = position;
  for (const float side : {*image::kOne, *image::kMinusOne}) {
    // Both the fixed gap and the drift are mirrored by the side: position 10, offset 3 and gap g
    // give 13 + g and 7 - g.
    const float base = side * *image::kImageFloat5D9C + Component(position, axis);
    uint32_t k = rings->newest & kRingMask;
    for (uint32_t n = 0; n < kRippleRingCount; ++n) {
      const RippleRing ring = rings->rings[k];
      SetComponent(*centre, axis, ring.offset * side + base);
      // The alpha is set separately from the quad call, so it must be set before each ring's quad.
      render::passes::kSetRenderAlpha(ring.alpha);
      render::passes::kDrawMaterialOrientedQuad(centre.address(), material, ring.size, ring.size,
                                                view, 0, first_axis, second_axis);
      k = (k + 1) & kRingMask;
    }
  }
}
VDK_GUEST_FUNCTION(kDrawRippleRings, DrawRippleRings);

}  // namespace tavo::effects::behaviours

// Sliding a spanning chain's bends: each interior point moves along its bend axis when both its
// segments pull that way, and towards its neighbours' line once what it bent around is gone. A
// move is made only where a trace finds the way clear.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "script/vectors/chain_internal.h"
#include "script/vectors/chain_update_internal.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

namespace {

Float3 Unit(const Float3& v) {
  return Scaled(v, *image::kOne / Length(v));
}

}  // namespace

// A segment whose far point lies past the record's points is left alone.
void SlideChainBend(uint32_t address, uint16_t segment) {
  vdk::guest::Enter(kSlideChainBend);
  if (segment + 2u >= kChainPointCapacity) return;
  const ChainRef chain(address);
  const Float3 a = Load(chain->points[segment].position);
  const Float3 c = Load(chain->points[segment + 2].position);
  ChainPoint& bend = chain->points[segment + 1];
  const float half = *image::kHalf;
  const Float3 v = Load(bend.bend_axis);
  if (!IsZero(v)) {
    const Float3 b = Load(bend.position);
    const float s = Dot(v, Unit(Difference(c, b))) + Dot(v, Unit(Difference(a, b)));
    const Float3 push = Scaled(v, half);
    bool slide = true;
    Float3 to{};
    if (s > *kChainBendPushLimit) {
      to = Sum(b, push);
    } else if (s < *kChainBendPullLimit) {
      to = Difference(b, push);
    } else {
      slide = false;
    }
    if (slide && !TraceChainAlong(address, b, Difference(to, b), queries::kTraceGeometryOnly)) {
      Store(bend.position, to);
    }
  }
  if (TraceChainAlong(address, c, Difference(a, c), queries::kTraceGeometryOnly)) return;
  const Float3 b = Load(bend.position);
  const Float3 r = Load(bend.bend_offset);
  const Float3 outside = Sum(b, r);
  const Float3 probe = Difference(Difference(b, r), outside);
  const Float3 towards = Difference(Sum(c, Difference(a, b)), b);
  const Float3 to = Sum(b, Scaled(towards, *kChainBendSmoothing));
  if (!TraceChainAlong(address, outside, probe, queries::kTraceGeometryOnly))
    Store(bend.position, to);
}
VDK_GUEST_FUNCTION(kSlideChainBend, SlideChainBend);

// A chain of fewer than three points has no bend (and records no snapshot).
void SlideChainBends(uint32_t address) {
  vdk::guest::Enter(kSlideChainBends);
  const uint32_t count = BoundedCount(ChainRef(address));
  if (count < 3) return;
  for (uint32_t i = 0; i + 2 < count; ++i)
    SlideChainBend(address, static_cast<uint16_t>(i));
  if (*kChainLogAllFlag != 0) {
    RecordChainEvent(address, kEventSnapshot, 0, kChainFallbackVector.address(), *image::kZero);
  }
}
VDK_GUEST_FUNCTION(kSlideChainBends, SlideChainBends);

void SlideChainBendsEntry(uint32_t address) {
  vdk::guest::Enter(kSlideChainBendsEntry);
  SlideChainBends(address);
}
VDK_GUEST_FUNCTION(kSlideChainBendsEntry, SlideChainBendsEntry);

}  // namespace tavo::script::vectors

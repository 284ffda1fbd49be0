// Wrapping one segment of a spanning chain around what it passes through: a bend point inserted
// after the segment's start, at the obstacle's corner pushed out by the chain's gap, with a bend
// axis to slide along and a bend offset out of the obstacle. A straight chain breaks instead.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "script/vectors/chain_internal.h"
#include "script/vectors/chain_update_internal.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

namespace {

using Local3 = vdk::guest::StackLocal<engine::transform::Vector3>;

Float3 Cross(const Float3& a, const Float3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The vector scaled to length 1; one whose length rounds to nothing (zero, or so short that its
// squares vanish) stays as it is rather than becoming infinite.
Float3 Normalised(const Float3& v) {
  if (IsZero(v)) return v;
  const float length = Length(v);
  if (!(length > 0.0f)) return v;
  return Scaled(v, *image::kOne / length);
}

// Inserts a bend after the segment's start at base + gap × out, its offset gap × out.
void InsertBend(uint32_t address, uint16_t segment, const Float3& base, const Float3& out,
                uint32_t axis) {
  const float gap = ChainRef(address)->gap_limit;
  const Float3 offset = Scaled(out, gap);
  Local3 position;
  Local3 bend_offset;
  Store(*position, Sum(base, offset));
  Store(*bend_offset, offset);
  kInsertChainPoint(address, position.address(), bend_offset.address(), axis, segment + 1u);
}

}  // namespace

// A segment past the record's points is left alone; a probe of no length that meets nothing
// puts the bend at the probe's start with no offset.
void WrapChainSegment(uint32_t address, uint16_t segment) {
  vdk::guest::Enter(kWrapChainSegment);
  if (segment + 1u >= kChainPointCapacity) return;
  const ChainRef chain(address);
  ChainPoint& pa = chain->points[segment];
  ChainPoint& pb = chain->points[segment + 1];
  const Float3 a = Load(pa.position);
  const Float3 b = Load(pb.position);
  if (!TraceChainAlong(address, a, Difference(b, a), kTraceGeometryAndObjects)) return;
  const uint32_t node = queries::kTraceState->hit_node;
  if (node == chain->target || node == chain->source) return;
  if (chain->mode != 0) {
    SpawnChainHitEffect(chain, *image::kImageFloat9390);
    SetChainState(address, 3, 0);
    return;
  }
  const Float3 hit_a = HitPoint();
  const Float3 normal_a = HitNormal();
  if (!TraceChainAlong(address, b, Difference(a, b), kTraceGeometryAndObjects)) {
    InsertBend(address, segment, hit_a, normal_a, kChainFallbackVector.address());
    return;
  }
  const Float3 hit_b = HitPoint();
  const Float3 normal_b = HitNormal();
  const float half = *image::kHalf;
  Local3 axis;
  Store(*axis, Normalised(Cross(normal_a, normal_b)));
  const Float3 outward = Scaled(Sum(normal_a, normal_b), half);
  const Float3 middle = Scaled(Sum(hit_a, hit_b), half);
  if (IsZero(outward)) {
    InsertBend(address, segment, middle, outward, axis.address());
    return;
  }
  const Float3 moved = Difference(Sum(Difference(Load(pb.rest), a), Load(pa.rest)), a);
  const Float3 start = Sum(middle, moved);
  const Float3 probe = Scaled(moved, *image::kImageFloatF4FC);
  Float3 base = start;
  Float3 out;
  if (TraceChainAlong(address, start, probe, kTraceGeometryAndObjects)) {
    base = HitPoint();
    out = HitNormal();
  } else {
    const Float3 back{-probe.x, -probe.y, -probe.z};
    out = Normalised(back);
  }
  pa.position = pa.rest;
  pb.position = pb.rest;
  const float zero = *image::kZero;
  Store(*axis, Float3{zero, zero, zero});
  InsertBend(address, segment, base, out, axis.address());
}
VDK_GUEST_FUNCTION(kWrapChainSegment, WrapChainSegment);

}  // namespace tavo::script::vectors

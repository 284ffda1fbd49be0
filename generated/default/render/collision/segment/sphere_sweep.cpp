// A sphere moving along a path against the side of a segment: the first moment the centre's
// distance from the segment's line equals the radius, accepted when it lies within the move and
// the touching point between the segment's ends (the end caps are not tested). Products and sums
// round one at a time; dot products accumulate x, y, z with fused steps.
#include "render/collision/collision_api.h"
#include "render/collision/geometry.h"

namespace tavo::render::collision {

using geometry::Point;

namespace {

// The interval from start to start + vector on axis k, low end first.
struct Interval {
  float low;
  float high;
};
Interval Span(const Point& start, const Point& vector, int k) {
  const float end = start.c[k] + vector.c[k];
  if (vector.c[k] > *image::kZero) return {start.c[k], end};
  return {end, start.c[k]};
}

// The per-axis rejection: the segment's span widened by the radius misses the path's span.
bool SpansApart(const Point& a, const Point& b, const Point& c, const Point& d, float radius) {
  for (int k = 0; k < 3; ++k) {
    const Interval path = Span(a, b, k);
    const Interval segment = Span(c, d, k);
    if (segment.high + radius < path.low) return true;
    if (segment.low - radius > path.high) return true;
  }
  return false;
}

// s*v - w, each product and difference rounded.
Point ScaledLess(float s, const Point& v, const Point& w) {
  return {{s * v.c[0] - w.c[0], s * v.c[1] - w.c[1], s * v.c[2] - w.c[2]}};
}

}  // namespace

uint32_t SweepSphereAgainstSegment(uint32_t start, uint32_t move, uint32_t segment_start,
                                   uint32_t segment_vector, uint32_t /*unused*/, uint32_t t_out,
                                   uint32_t center_out, uint32_t point_out, float radius) {
  vdk::guest::Enter(kSweepSphereAgainstSegment);
  const Point a = geometry::Load(start);
  const Point b = geometry::Load(move);
  const Point c = geometry::Load(segment_start);
  const Point d = geometry::Load(segment_vector);
  if (SpansApart(a, b, c, d, radius)) return 0;

  const Point w = geometry::Sub(a, c);
  const float dd = geometry::Dot(d, d);
  if (dd == 0.0f) return 0;
  const float inv = *image::kOne / dd;
  const float dw = geometry::Dot(d, w);
  const float db = geometry::Dot(d, b);
  const float s0 = dw * inv;
  const float k = db * inv;
  // A move parallel to the segment (a zero move included) never meets its side.
  if (k * d.c[0] == b.c[0] && k * d.c[1] == b.c[1] && k * d.c[2] == b.c[2]) return 0;

  // |e + t*g|^2 is the centre's squared distance from the segment's line at t.
  const Point e = ScaledLess(s0, d, w);
  const Point g = ScaledLess(k, d, b);
  const float qa = geometry::Dot(g, g);
  const float qb = *image::kTwo * geometry::Dot(g, e);
  const float qc = -geometry::Fmsub(radius, radius, geometry::Dot(e, e));
  const QuadraticRoots roots = SolveQuadraticRoots(qa, qb, qc);
  if (roots.count <= 0) return 0;
  float t = roots.first;
  if (roots.count != 1 && !(roots.second > roots.first)) t = roots.second;
  if (t < *image::kZero || t > *image::kOne) return 0;

  geometry::StoreFloat(t_out, t);
  geometry::Store(center_out, geometry::AlongRounded(a, t, b));
  const float s = (db * t + dw) * inv;
  if (s < *image::kZero || s > *image::kOne) return 0;
  geometry::Store(point_out, geometry::AlongRounded(c, s, d));
  return 1;
}
VDK_GUEST_FUNCTION(kSweepSphereAgainstSegment, SweepSphereAgainstSegment);

}  // namespace tavo::render::collision

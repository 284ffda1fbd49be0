// The quadratic solver, and the segment against a sphere: the per-axis box test and the first
// entering contact.
#include "render/collision/collision_api.h"
#include "render/collision/geometry.h"

namespace tavo::render::collision {

using geometry::Point;

// Returns 0, 1 or 2 roots. With two roots, first is the larger when a is positive and the smaller
// when a is negative, so callers that need the earliest crossing compare the two.
QuadraticRoots SolveQuadraticRoots(float a, float b, float c) {
  QuadraticRoots roots{0, 0.0f, 0.0f};
  // This must come before the division by a * two below. With b = 2 and c = -1 the single root is
  // 0.5; with b also zero there is no root, whatever c is.
  if (a == 0.0f) {  // +0.0 or -0.0: linear
    if (b == 0.0f) return roots;
    roots.count = 1;
    roots.first = -(c / b);
    return roots;
  }
  const float zero = *image::kZero;
  const float two = *image::kTwo;
  const float q = (a * c) * *image::kImageFloat9390;
  const float disc = geometry::Fmsub(b, b, q);
  // A NaN discriminant fails both comparisons and leaves the count at 0.
  if (disc > zero) {
    const float s = std::sqrt(disc);
    const float n = -b;
    const float k = *image::kOne / (a * two);
    roots.count = 2;
    roots.first = (n + s) * k;
    roots.second = (n - s) * k;
  } else if (disc == zero) {
    roots.count = 1;
    roots.first = -(b / (two * a));
  }
  return roots;
}

// Writes only the roots that exist: second keeps its old content for a single root, and both do
// for none.
int16_t SolveQuadratic(float a, float b, float c, uint32_t first, uint32_t second) {
  vdk::guest::Enter(kSolveQuadratic);
  const QuadraticRoots roots = SolveQuadraticRoots(a, b, c);
  if (roots.count >= 1) geometry::StoreFloat(first, roots.first);
  if (roots.count == 2) geometry::StoreFloat(second, roots.second);
  return roots.count;
}
VDK_GUEST_FUNCTION(kSolveQuadratic, SolveQuadratic);

namespace geometry {

// The box of the segment from o to e (relative to the centre, moving by d) against the cube of
// half-side r: x, y, z, the start's test first on each axis; the bounds are inclusive.
bool SegmentMeetsSphereCube(const Point& o, const Point& e, const Point& d, float r) {
  const float zero = *image::kZero;
  for (int k = 0; k < 3; ++k) {
    // The sign of d tells which end is lower, so one comparison per face is enough. With r = 1, o
    // = -3 and d = 1, the upper end e = -2 is below -1 and the segment misses. For a zero
    // component o equals e, and the else branch still tests both faces.
    if (d.c[k] > zero) {
      if (o.c[k] > r) return false;
      if (e.c[k] < -r) return false;
    } else {
      if (o.c[k] < -r) return false;
      if (e.c[k] > r) return false;
    }
  }
  return true;
}

// Expands |w + t*d|^2 = r^2 into a = d.d, b = 2*d.w, c = w.w - r^2. For w = (-3, 0, 0), d = (4, 0,
// 0), r = 1 this is 16t^2 - 24t + 8, with roots 0.5 and 1.
QuadraticRoots SphereCrossings(const Point& s, const Point& d, const Point& c, float r) {
  const Point w = Sub(s, c);
  return SolveQuadraticRoots(Dot(d, d), *image::kTwo * Dot(d, w), Fnmsub(r, r, Dot(w, w)));
}

}  // namespace geometry

uint32_t SegmentSphereBoundsOverlap(uint32_t start, uint32_t delta, uint32_t center, float radius) {
  vdk::guest::Enter(kSegmentSphereBoundsOverlap);
  const Point d = geometry::Load(delta);
  const Point o = geometry::Sub(geometry::Load(start), geometry::Load(center));
  return geometry::SegmentMeetsSphereCube(o, geometry::Add(o, d), d, radius) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSegmentSphereBoundsOverlap, SegmentSphereBoundsOverlap);

uint32_t TraceSegmentSphere(uint32_t start, uint32_t delta, uint32_t center, float radius,
                            uint32_t t_out, uint32_t point_out, uint32_t normal_out) {
  vdk::guest::Enter(kTraceSegmentSphere);
  if (SegmentSphereBoundsOverlap(start, delta, center, radius) == 0) return 0;
  const Point s = geometry::Load(start);
  const Point d = geometry::Load(delta);
  const Point c = geometry::Load(center);
  const QuadraticRoots roots = geometry::SphereCrossings(s, d, c, radius);
  float t;
  if (roots.count == 1) {
    t = roots.first;
  } else if (roots.count == 2) {
    t = roots.second <= roots.first ? roots.second : roots.first;
  } else {
    // Also reached for a zero delta, which makes both a and b zero.
    return 0;
  }
  // A start inside the sphere has a negative smaller root, so it reports no contact even though
  // the segment may leave the sphere.
  if (t < *image::kZero || t > *image::kOne) return 0;
  geometry::StoreFloat(t_out, t);
  // p - c is about radius long, so this scale gives a unit normal without a square root.
  const float k = *image::kOne / radius;
  const Point p = geometry::AlongFused(s, t, d);
  geometry::Store(point_out, p);
  const Point n = geometry::Sub(p, c);
  geometry::Store(normal_out, {{n.c[0] * k, n.c[1] * k, n.c[2] * k}});
  return 1;
}
VDK_GUEST_FUNCTION(kTraceSegmentSphere, TraceSegmentSphere);

}  // namespace tavo::render::collision

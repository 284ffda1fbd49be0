// Point in triangle, the segment's box against the triangle's box, and the segment crossing a
// triangle's front face.
#include "render/collision/collision_api.h"
#include "render/collision/geometry.h"

namespace tavo::render::collision {

using geometry::Point;

namespace geometry {

// The corners and the normal are read from guest memory at each call, so the test sees whatever
// was stored there just before.
bool PointInTriangleAt(const Point& p, uint32_t a_at, uint32_t b_at, uint32_t c_at,
                       uint32_t normal) {
  const Point a = Load(a_at);
  const Point b = Load(b_at);
  const Point c = Load(c_at);
  return PointInTriangle(p, a, b, c, Load(normal));
}

// Drops one axis and checks that p lies on the same side of all three edges in the remaining
// plane. The distance of p from the triangle's plane is not tested, so callers pass a point
// already on it. With z dropped, corners (0,0), (1,0), (0,1) and p = (0.25, 0.25) give cross
// products 0.25, 0.5 and 0.25, all matching a normal with positive z.
bool PointInTriangle(const Point& p, const Point& corner_a, const Point& corner_b,
                     const Point& corner_c, const Point& n) {
  const Point a = Sub(corner_a, p);
  const Point b = Sub(corner_b, p);
  const Point c = Sub(corner_c, p);
  const float threshold = *image::kImageFloatF4E4;
  // The dropped axis k, and the two axes (i, j) the edges are tested in.
  int k = 1, i = 2, j = 0;
  // z is tried first, then x, and y is the fallback; the components are not compared with each
  // other. Each (i, j) pair follows k in cyclic order, which keeps the sign of the cross products
  // tied to the sign of n.c[k]. Swapping i and j in one case would invert its answer.
  if (std::fabs(n.z()) >= threshold) {
    k = 2, i = 0, j = 1;
  } else if (std::fabs(n.x()) >= threshold) {
    k = 0, i = 1, j = 2;
  }
  const float zero = *image::kZero;
  const bool front = n.c[k] >= zero;
  const Point* const corners[3] = {&a, &b, &c};
  for (int e = 0; e < 3; ++e) {
    const Point& u = *corners[e];
    const Point& v = *corners[(e + 1) % 3];
    const float cross = Fmsub(u.c[i], v.c[j], u.c[j] * v.c[i]);
    // A cross product of exactly zero counts as non-negative, so a point on an edge passes when
    // n.c[k] is non-negative and fails when it is negative.
    if ((cross >= zero) != front) return false;
  }
  return true;
}

// Compares the two boxes axis by axis; boxes that only touch still overlap. It is a cheap
// rejection and does not show that the segment reaches the triangle.
bool SegmentTriangleBoxesOverlap(const Point& s, const Point& d, uint32_t a_at, uint32_t b_at,
                                 uint32_t c_at) {
  const Point e = Add(s, d);
  const Point a = Load(a_at);
  const Point b = Load(b_at);
  const Point c = Load(c_at);
  const float zero = *image::kZero;
  for (int k = 0; k < 3; ++k) {
    // Picks which end of the segment is the lower one. With start 1, delta 0.5 and a triangle
    // spanning 2 to 5, the upper end 1.5 is below 2 and the boxes are apart.
    const bool forward = d.c[k] > zero;
    float high = a.c[k];
    if (b.c[k] > high) high = b.c[k];
    if (c.c[k] > high) high = c.c[k];
    if ((forward ? s.c[k] : e.c[k]) > high) return false;
    float low = a.c[k];
    if (b.c[k] < low) low = b.c[k];
    if (c.c[k] < low) low = c.c[k];
    if (low > (forward ? e.c[k] : s.c[k])) return false;
  }
  return true;
}

}  // namespace geometry

uint32_t PointInTriangle(uint32_t point, uint32_t a, uint32_t b, uint32_t c, uint32_t normal) {
  vdk::guest::Enter(kPointInTriangle);
  return geometry::PointInTriangleAt(geometry::Load(point), a, b, c, normal) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kPointInTriangle, PointInTriangle);

uint32_t SegmentTriangleBoundsOverlap(uint32_t start, uint32_t delta, uint32_t a, uint32_t b,
                                      uint32_t c) {
  vdk::guest::Enter(kSegmentTriangleBoundsOverlap);
  return geometry::SegmentTriangleBoxesOverlap(geometry::Load(start), geometry::Load(delta), a, b,
                                               c)
             ? 1
             : 0;
}
VDK_GUEST_FUNCTION(kSegmentTriangleBoundsOverlap, SegmentTriangleBoundsOverlap);

namespace {

// The crossing of the plane at -(d / m), written to point_out, then tested against the triangle; t
// written on a hit.
uint32_t CrossPlaneInside(const Point& s, const Point& delta, float d, float m, uint32_t a,
                          uint32_t b, uint32_t c, uint32_t normal, uint32_t t_out,
                          uint32_t point_out) {
  // The distance from the plane is d at the start and changes by m over the whole delta, so it
  // reaches zero at -(d / m): d = 2 and m = -4 give 0.5. Callers must rule out m = 0 first.
  const float t = -(d / m);
  // This store happens on a miss too, so point_out means something only when the result is 1.
  geometry::Store(point_out, geometry::AlongFused(s, t, delta));
  if (!geometry::PointInTriangleAt(geometry::Load(point_out), a, b, c, normal)) return 0;
  geometry::StoreFloat(t_out, t);
  return 1;
}

}  // namespace

uint32_t TraceSegmentTriangle(uint32_t start, uint32_t delta, uint32_t a, uint32_t b, uint32_t c,
                              uint32_t normal, float w, uint32_t t_out, uint32_t point_out) {
  vdk::guest::Enter(kTraceSegmentTriangle);
  const Point s = geometry::Load(start);
  const Point d = geometry::Load(delta);
  if (!geometry::SegmentTriangleBoxesOverlap(s, d, a, b, c)) return 0;
  const Point n = geometry::Load(normal);
  const float zero = *image::kZero;
  // The change in plane distance over the whole delta; distance + m is the distance at the end.
  const float m = geometry::Dot(d, n);
  if (m >= zero) return 0;  // only a segment moving against the normal crosses the front
  const float distance = geometry::Dot(s, n) + w;
  if (distance <= zero) return 0;  // the start strictly in front
  // An end exactly on the plane is a miss: distance 2 with m = -2 stops here, while m = -4 goes on
  // and crosses at 0.5.
  if (-m <= distance) return 0;    // the end strictly behind
  return CrossPlaneInside(s, d, distance, m, a, b, c, normal, t_out, point_out);
}
VDK_GUEST_FUNCTION(kTraceSegmentTriangle, TraceSegmentTriangle);

// Unlike TraceSegmentTriangle, this takes the change in plane distance from the caller as slope.
// It has to equal the dot product of delta and normal, or t and the point come out wrong.
uint32_t TraceSegmentTriangleOnPlane(uint32_t start, uint32_t delta, uint32_t a, uint32_t b,
                                     uint32_t c, uint32_t normal, float w, float slope,
                                     uint32_t t_out, uint32_t point_out) {
  vdk::guest::Enter(kTraceSegmentTriangleOnPlane);
  const Point s = geometry::Load(start);
  const Point d = geometry::Load(delta);
  if (!geometry::SegmentTriangleBoxesOverlap(s, d, a, b, c)) return 0;
  const float distance = geometry::Dot(s, geometry::Load(normal)) + w;
  // This comes before the distance rejections below because a start slightly behind the plane,
  // with a small negative distance, also counts as touching.
  if (std::fabs(distance) < *image::kImageFloat5DA0 && slope < *image::kImageFloatFFB0) {
    // Touching: a start on the plane within the tolerance, moving in.
    vdk::guest::At<vdk::be_u32>(t_out) = *image::kZero.As<vdk::be_u32>();
    geometry::CopyWords(point_out, start);
    return 1;
  }
  if (distance < *image::kZero) return 0;
  // Since distance is not negative here, this also turns away a zero or positive slope, so
  // CrossPlaneInside divides by a negative number.
  if (-slope <= distance) return 0;
  return CrossPlaneInside(s, d, distance, slope, a, b, c, normal, t_out, point_out);
}
VDK_GUEST_FUNCTION(kTraceSegmentTriangleOnPlane, TraceSegmentTriangleOnPlane);

}  // namespace tavo::render::collision

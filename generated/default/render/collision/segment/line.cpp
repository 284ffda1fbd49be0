// The closest points of a segment and an infinite line. Dot products fuse their second and third
// products; the parts along and across the line's direction round the product and the difference
// apart; the two points round once per coordinate.
#include "render/collision/collision_api.h"
#include "render/collision/geometry.h"

namespace tavo::render::collision {

using geometry::Point;

namespace {

Point Scaled(const Point& v, float s) {
  return {{v.c[0] * s, v.c[1] * s, v.c[2] * s}};
}

}  // namespace

float ClosestPointsSegmentLine(uint32_t start, uint32_t vector, uint32_t line_point,
                               uint32_t line_direction, uint32_t u_out, uint32_t segment_point_out,
                               uint32_t line_point_out) {
  vdk::guest::Enter(kClosestPointsSegmentLine);
  const Point p0 = geometry::Load(start);
  const Point d1 = geometry::Load(vector);
  const Point q0 = geometry::Load(line_point);
  const Point d2 = geometry::Load(line_direction);
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const float k = one / geometry::Dot(d2, d2);
  const Point w = geometry::Sub(p0, q0);
  const float m = geometry::Dot(d1, d2);
  const float g = geometry::Dot(d2, w);
  // The part of d1 along d2; equal to d1 exactly, the segment is parallel (or empty).
  const Point q = Scaled(d2, m * k);
  float s = zero;
  if (q.x() == d1.x() && q.y() == d1.y() && q.z() == d1.z()) {
    geometry::CopyWords(segment_point_out, start);
  } else {
    const Point perp1 = geometry::Sub(d1, q);
    const Point perp0 = geometry::Sub(w, Scaled(d2, g * k));
    s = -geometry::Dot(perp1, perp0) / geometry::Dot(perp1, perp1);
    if (s < zero) {
      s = zero;
      geometry::CopyWords(segment_point_out, start);
    } else if (s > one) {
      s = one;
      geometry::Store(segment_point_out, geometry::Add(p0, d1));
    } else {
      geometry::Store(segment_point_out, geometry::AlongFused(p0, s, d1));
    }
  }
  const float u = geometry::Fmadd(s, m, g) * k;
  geometry::StoreFloat(u_out, u);
  geometry::Store(line_point_out, geometry::AlongFused(q0, u, d2));
  const Point a = geometry::Load(segment_point_out);
  const Point b = geometry::Load(line_point_out);
  const Point diff = geometry::Sub(a, b);
  return std::sqrt(geometry::Dot(diff, diff));
}
VDK_GUEST_FUNCTION(kClosestPointsSegmentLine, ClosestPointsSegmentLine);

}  // namespace tavo::render::collision

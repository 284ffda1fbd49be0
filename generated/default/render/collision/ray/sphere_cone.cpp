// Rays (half-lines, t >= 0) against spheres and cones: the per-axis rejection, the intersections
// through the quadratic solver, and the yes-or-no sphere test. Dot products, the sphere's quadratic
// and the hit points are formed as in the segment trace: the first product rounded and the others
// fused, a point with one rounding per coordinate; a difference of two products rounds the first
// and fuses the second.
#include "render/collision/collision_api.h"
#include "render/collision/geometry.h"

namespace tavo::render::collision {

using geometry::Point;

namespace {

// The smaller and the larger root; equal roots give the second root's value to both.
float NearRoot(const QuadraticRoots& roots) {
  return roots.first < roots.second ? roots.first : roots.second;
}
float FarRoot(const QuadraticRoots& roots) {
  return roots.first > roots.second ? roots.first : roots.second;
}

// Writes the inside byte and the point origin + t*direction (t as stored); 1.
uint32_t ReportRayHit(const Point& o, const Point& d, uint8_t inside, uint32_t inside_out,
                      uint32_t t_out, uint32_t point_out) {
  vdk::guest::At<vdk::be_u8>(inside_out) = inside;
  const float t = vdk::guest::At<vdk::be_f32>(t_out);
  geometry::Store(point_out, geometry::AlongFused(o, t, d));
  return 1;
}

}  // namespace

uint32_t RayMayHitSphere(uint32_t origin, uint32_t direction, uint32_t center, float radius) {
  vdk::guest::Enter(kRayMayHitSphere);
  const Point o = geometry::Load(origin);
  const Point d = geometry::Load(direction);
  const Point c = geometry::Load(center);
  const float zero = *image::kZero;
  for (int k = 0; k < 3; ++k) {
    if (d.c[k] > zero) {
      if (o.c[k] > c.c[k] + radius) return 0;
    } else {
      if (o.c[k] < c.c[k] - radius) return 0;
    }
  }
  return 1;
}
VDK_GUEST_FUNCTION(kRayMayHitSphere, RayMayHitSphere);

uint32_t IntersectRaySphere(uint32_t origin, uint32_t direction, uint32_t center, float radius,
                            uint32_t inside_out, uint32_t t_out, uint32_t point_out,
                            uint32_t normal_out) {
  vdk::guest::Enter(kIntersectRaySphere);
  if (RayMayHitSphere(origin, direction, center, radius) == 0) return 0;
  const Point o = geometry::Load(origin);
  const Point d = geometry::Load(direction);
  const Point c = geometry::Load(center);
  const float zero = *image::kZero;
  const QuadraticRoots roots = geometry::SphereCrossings(o, d, c, radius);
  uint8_t inside;
  if (roots.count == 1) {
    if (roots.first < zero) return 0;
    geometry::StoreFloat(t_out, roots.first);
    inside = 1;
  } else if (roots.count == 2) {
    const float near = NearRoot(roots);
    geometry::StoreFloat(t_out, near);
    inside = 0;
    if (!(near >= zero)) {
      const float far = FarRoot(roots);
      geometry::StoreFloat(t_out, far);
      if (far < zero) return 0;
      inside = 1;
    }
  } else {
    return 0;
  }
  ReportRayHit(o, d, inside, inside_out, t_out, point_out);
  const float k = *image::kOne / radius;
  const Point n = geometry::Sub(geometry::Load(point_out), c);
  geometry::Store(normal_out, {{n.c[0] * k, n.c[1] * k, n.c[2] * k}});
  return 1;
}
VDK_GUEST_FUNCTION(kIntersectRaySphere, IntersectRaySphere);

uint32_t RayHitsSphere(uint32_t center, uint32_t direction, uint32_t origin, float radius) {
  vdk::guest::Enter(kRayHitsSphere);
  const Point v = geometry::Sub(geometry::Load(center), geometry::Load(origin));
  const Point d = geometry::Load(direction);
  const float vv = geometry::Dot(v, v);
  const float rr = radius * radius;
  if (vv <= rr) return 1;  // the origin inside or on the sphere
  const float m = geometry::Dot(d, v);
  if (m <= *image::kZero) return 0;  // the centre not ahead
  return vv - (m * m) / geometry::Dot(d, d) <= rr ? 1 : 0;
}
VDK_GUEST_FUNCTION(kRayHitsSphere, RayHitsSphere);

uint32_t IntersectRayCone(uint32_t origin, uint32_t direction, uint32_t apex, uint32_t axis_point,
                          float radius, uint32_t inside_out, uint32_t t_out, uint32_t point_out) {
  vdk::guest::Enter(kIntersectRayCone);
  const Point o = geometry::Load(origin);
  const Point d = geometry::Load(direction);
  const Point a = geometry::Load(apex);
  const Point e = geometry::Sub(geometry::Load(axis_point), a);
  const Point w = geometry::Sub(o, a);
  const float ee = geometry::Dot(e, e);
  const float x = geometry::Fnmsub(radius, radius, ee);
  const float de = geometry::Dot(d, e);
  const float we = geometry::Dot(w, e);
  // ((P - A).e)^2 = X |P - A|^2 along P = O + t D; each difference of products rounds once.
  const float qa = geometry::Fnmsub(x, geometry::Dot(d, d), de * de);
  const float qb = *image::kTwo * geometry::Fnmsub(x, geometry::Dot(d, w), we * de);
  const float qc = geometry::Fnmsub(x, geometry::Dot(w, w), we * we);
  const float zero = *image::kZero;
  const float one = *image::kOne;
  // Between the apex (0) and the plane through the axis point (1).
  const auto within_span = [&](float t) {
    const float s = geometry::Fmadd(de, t, we) / ee;
    return s >= zero && s <= one;
  };
  const QuadraticRoots roots = SolveQuadraticRoots(qa, qb, qc);
  if (roots.count == 1) {
    if (roots.first < zero) return 0;
    geometry::StoreFloat(t_out, roots.first);
    if (!within_span(roots.first)) return 0;
    return ReportRayHit(o, d, 1, inside_out, t_out, point_out);
  }
  if (roots.count != 2) return 0;
  const float near = NearRoot(roots);
  const float far = FarRoot(roots);
  geometry::StoreFloat(t_out, near);
  if (near >= zero) {
    if (within_span(near)) return ReportRayHit(o, d, 0, inside_out, t_out, point_out);
    geometry::StoreFloat(t_out, far);
    if (far >= zero && within_span(far)) return ReportRayHit(o, d, 0, inside_out, t_out, point_out);
    return 0;
  }
  geometry::StoreFloat(t_out, far);
  if (far >= zero && within_span(far)) return ReportRayHit(o, d, 1, inside_out, t_out, point_out);
  return 0;
}
VDK_GUEST_FUNCTION(kIntersectRayCone, IntersectRayCone);

}  // namespace tavo::render::collision

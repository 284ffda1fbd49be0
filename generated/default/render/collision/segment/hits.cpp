// Yes-or-no segment tests against a sphere and a triangle's front face.
#include "render/collision/collision_api.h"
#include "render/collision/geometry.h"

namespace tavo::render::collision {

using geometry::Fmadd;
using geometry::Fmsub;
using geometry::Point;

uint32_t SegmentHitsSphere(uint32_t start, uint32_t delta, uint32_t center, float radius) {
  vdk::guest::Enter(kSegmentHitsSphere);
  const float q0 = radius * radius;
  const Point d = geometry::Load(delta);
  const Point w = geometry::Sub(geometry::Load(start), geometry::Load(center));
  const Point e = geometry::Add(w, d);
  if (geometry::Dot(e, e) <= q0) return 1;  // the end in the sphere or on it
  if (geometry::Dot(w, w) <= q0) return 1;  // the start
  if (!geometry::SegmentMeetsSphereCube(w, e, d, radius)) return 0;
  const float s = geometry::Dot(w, d);
  if (s > *image::kZero) return 0;  // moving away from the centre
  const float dd = geometry::Dot(d, d);
  if (-s > dd) return 0;  // the nearest point of the line lies beyond the end
  // |w x d|^2 against |d|^2 r^2, ending as soon as a partial sum reaches the bound.
  const float q = dd * q0;
  const float cz = Fmsub(d.y(), w.x(), d.x() * w.y());
  const float cy = Fmsub(d.z(), w.x(), d.x() * w.z());
  const float cx = Fmsub(d.z(), w.y(), d.y() * w.z());
  float a = cz * cz;
  if (a >= q) return 0;
  a = Fmadd(cy, cy, a);
  if (a >= q) return 0;
  a = Fmadd(cx, cx, a);
  if (a >= q) return 0;
  return 1;
}
VDK_GUEST_FUNCTION(kSegmentHitsSphere, SegmentHitsSphere);

uint32_t SegmentHitsTriangle(uint32_t start, uint32_t delta, uint32_t v0, uint32_t v1, uint32_t v2,
                             uint32_t normal, float w) {
  vdk::guest::Enter(kSegmentHitsTriangle);
  const Point s = geometry::Load(start);
  const Point d = geometry::Load(delta);
  if (!geometry::SegmentTriangleBoxesOverlap(s, d, v0, v1, v2)) return 0;
  const Point n = geometry::Load(normal);
  // Both dot products start with the y product, then x and z fused.
  const float dn = Fmadd(n.z(), d.z(), Fmadd(n.x(), d.x(), n.y() * d.y()));
  if (!(dn < *image::kZero)) return 0;  // only towards the front face
  const float distance = Fmadd(s.z(), n.z(), Fmadd(s.x(), n.x(), s.y() * n.y())) + w;
  const float t = -(distance / dn);
  if (t < *image::kZero || t > *image::kOne) return 0;
  return geometry::PointInTriangleAt(geometry::AlongFused(s, t, d), v0, v1, v2, normal) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSegmentHitsTriangle, SegmentHitsTriangle);

}  // namespace tavo::render::collision

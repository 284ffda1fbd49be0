// A ray against either face of a triangle. The dot products take the x product rounded and fuse y
// and z; the hit point rounds once per coordinate.
#include "render/collision/collision_api.h"
#include "render/collision/geometry.h"

namespace tavo::render::collision {

using geometry::Point;

uint32_t IntersectRayTriangle(uint32_t origin, uint32_t direction, uint32_t v0, uint32_t v1,
                              uint32_t v2, uint32_t normal, float d, uint32_t facing_out,
                              uint32_t t_out, uint32_t point_out) {
  vdk::guest::Enter(kIntersectRayTriangle);
  const Point o = geometry::Load(origin);
  const Point dir = geometry::Load(direction);
  const Point n = geometry::Load(normal);
  const float zero = *image::kZero;
  const float den = geometry::Dot(n, dir);
  if (den == zero) return 0;  // parallel to the plane
  // 1 from behind (along the normal); a NaN gives 1 as well.
  vdk::guest::At<vdk::be_u8>(facing_out) = den < zero ? 0 : 1;
  geometry::StoreFloat(t_out, -(geometry::Dot(n, o) + d) / den);
  const float t = vdk::guest::At<vdk::be_f32>(t_out);
  if (t < zero) return 0;  // the plane behind the origin
  geometry::Store(point_out, geometry::AlongFused(o, t, dir));
  return geometry::PointInTriangleAt(geometry::Load(point_out), v0, v1, v2, normal) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIntersectRayTriangle, IntersectRayTriangle);

}  // namespace tavo::render::collision

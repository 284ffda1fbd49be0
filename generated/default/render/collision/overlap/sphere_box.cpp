// Sphere against sphere, sphere against box, and the corners of a box.
#include "render/collision/collision_api.h"
#include "render/collision/geometry.h"

namespace tavo::render::collision {

using geometry::Fmadd;
using geometry::Point;

uint32_t SpheresOverlap(uint32_t center1, float radius1, uint32_t center2, float radius2) {
  vdk::guest::Enter(kSpheresOverlap);
  const float s = radius1 + radius2;
  const Point a = geometry::Load(center1);
  const Point b = geometry::Load(center2);
  const float dy = a.y() - b.y();
  const float dz = a.z() - b.z();
  const float dx = a.x() - b.x();
  const float q = s * s;
  const float d2 = Fmadd(dx, dx, Fmadd(dz, dz, dy * dy));
  return d2 > q ? 0 : 1;  // touching spheres meet; a NaN gives 1
}
VDK_GUEST_FUNCTION(kSpheresOverlap, SpheresOverlap);

uint32_t SphereOverlapsBox(uint32_t center, float radius, uint32_t min_at, uint32_t max_at) {
  vdk::guest::Enter(kSphereOverlapsBox);
  const Point c = geometry::Load(center);
  const Point min = geometry::Load(min_at);
  const Point max = geometry::Load(max_at);
  // The squared distance to the nearest point of the box: x squared, y and z added fused.
  float acc = *image::kZero;
  if (c.x() < min.x()) {
    const float e = c.x() - min.x();
    acc = e * e;
  } else if (c.x() > max.x()) {
    const float e = c.x() - max.x();
    acc = e * e;
  }
  for (int k = 1; k < 3; ++k) {
    if (c.c[k] < min.c[k]) {
      const float e = c.c[k] - min.c[k];
      acc = Fmadd(e, e, acc);
    } else if (c.c[k] > max.c[k]) {
      const float e = c.c[k] - max.c[k];
      acc = Fmadd(e, e, acc);
    }
  }
  return radius * radius > acc ? 1 : 0;  // strict: touching is no overlap
}
VDK_GUEST_FUNCTION(kSphereOverlapsBox, SphereOverlapsBox);

void GetBoxCorners(uint32_t out, uint32_t min, uint32_t max) {
  vdk::guest::Enter(kGetBoxCorners);
  for (uint32_t k = 0; k < 8; ++k) {
    const uint32_t corner = out + 12 * k;
    const uint32_t from[3] = {(k & 4) != 0 ? max : min, (k & 2) != 0 ? max : min,
                              (k & 1) != 0 ? max : min};
    for (uint32_t axis = 0; axis < 3; ++axis)
      vdk::guest::At<vdk::be_u32>(corner + 4 * axis) =
          vdk::guest::At<vdk::be_u32>(from[axis] + 4 * axis);
  }
}
VDK_GUEST_FUNCTION(kGetBoxCorners, GetBoxCorners);

}  // namespace tavo::render::collision

// The region code of a point against a box.
#include "render/collision/collision_api.h"
#include "render/collision/collision_geometry.h"

namespace tavo::render::collision {

namespace geometry {

uint32_t OutcodeOf(const Point& p, uint32_t min_at, uint32_t max_at) {
  const Point min = Load(min_at);
  const Point max = Load(max_at);
  uint32_t code = 0;
  for (int k = 0; k < 3; ++k) {
    // The maximum is tested only when the minimum did not fire; a NaN sets neither bit.
    if (p.c[k] < min.c[k]) {
      code |= 1u << (2 * k);
    } else if (p.c[k] > max.c[k]) {
      code |= 2u << (2 * k);
    }
  }
  return code;
}

}  // namespace geometry

uint32_t PointBoxOutcode(uint32_t point, uint32_t min, uint32_t max) {
  vdk::guest::Enter(kPointBoxOutcode);
  return geometry::OutcodeOf(geometry::Load(point), min, max);
}
VDK_GUEST_FUNCTION(kPointBoxOutcode, PointBoxOutcode);

}  // namespace tavo::render::collision

// The region code of a point against a box, and the tests of a point against the rectangle of a
// pair of the box's faces.
#include "render/collision/collision_api.h"
#include "render/collision/geometry.h"
#include "render/collision/overlap/point_outcode.h"

namespace tavo::render::collision {

namespace geometry {

uint32_t OutcodeOf(const Point& p, uint32_t min_at, uint32_t max_at) {
  return PointOutcode(p, Load(min_at), Load(max_at));
}

}  // namespace geometry

namespace {

uint32_t InRectangle(uint32_t point, uint32_t min, uint32_t max, int first, int second) {
  return geometry::InFaceRectangle(geometry::Load(point), first, second, geometry::Load(min),
                                   geometry::Load(max))
             ? 1
             : 0;
}

}  // namespace

uint32_t PointBoxOutcode(uint32_t point, uint32_t min, uint32_t max) {
  vdk::guest::Enter(kPointBoxOutcode);
  return geometry::OutcodeOf(geometry::Load(point), min, max);
}
VDK_GUEST_FUNCTION(kPointBoxOutcode, PointBoxOutcode);

uint32_t PointInBoxXY(uint32_t point, uint32_t min, uint32_t max) {
  vdk::guest::Enter(kPointInBoxXY);
  return InRectangle(point, min, max, 0, 1);
}
VDK_GUEST_FUNCTION(kPointInBoxXY, PointInBoxXY);

uint32_t PointInBoxYZ(uint32_t point, uint32_t min, uint32_t max) {
  vdk::guest::Enter(kPointInBoxYZ);
  return InRectangle(point, min, max, 1, 2);
}
VDK_GUEST_FUNCTION(kPointInBoxYZ, PointInBoxYZ);

uint32_t PointInBoxXZ(uint32_t point, uint32_t min, uint32_t max) {
  vdk::guest::Enter(kPointInBoxXZ);
  return InRectangle(point, min, max, 0, 2);
}
VDK_GUEST_FUNCTION(kPointInBoxXZ, PointInBoxXZ);

}  // namespace tavo::render::collision

// A segment entering an axis-aligned box: the faces its start lies beyond are tried in outcode-bit
// order, each at the fraction where the segment reaches its plane, and the first whose rectangle
// holds the crossing point is the entry face.
#include "render/collision/collision_api.h"
#include "render/collision/geometry.h"

namespace tavo::render::collision {

using geometry::Point;

namespace {

// The image's outward normals of the six faces, in outcode-bit order (x min, x max, y min, ...).
inline constexpr uint32_t kBoxFaceNormals = 0x8283D638;

// The face's rectangle test: the faces across x use the y-z test, across y the x-z test, across z
// the x-y test.
uint32_t OnFace(int axis, uint32_t point, uint32_t min, uint32_t max) {
  if (axis == 0) return PointInBoxYZ(point, min, max);
  if (axis == 1) return PointInBoxXZ(point, min, max);
  return PointInBoxXY(point, min, max);
}

}  // namespace

uint32_t IntersectSegmentBoxFace(uint32_t start, uint32_t end, uint32_t delta, uint32_t min_at,
                                 uint32_t max_at, uint32_t t_out, uint32_t point_out,
                                 uint32_t normal_out) {
  vdk::guest::Enter(kIntersectSegmentBoxFace);
  const Point s = geometry::Load(start);
  const uint32_t c0 = geometry::OutcodeOf(s, min_at, max_at);
  if (c0 == 0) return 0;  // a start inside or on the box does not enter it
  const uint32_t c1 = geometry::OutcodeOf(geometry::Load(end), min_at, max_at);
  if ((c0 & c1) != 0) return 0;  // both ends beyond one face plane
  const Point d = geometry::Load(delta);
  const Point min = geometry::Load(min_at);
  const Point max = geometry::Load(max_at);
  for (uint32_t face = 0; face < 6; ++face) {
    if ((c0 & (1u << face)) == 0) continue;
    const int axis = static_cast<int>(face / 2);
    const bool maximum = (face & 1) != 0;
    const uint32_t corner = maximum ? max_at : min_at;
    const float plane = (maximum ? max : min).c[axis];
    // With D = E - S the end is not beyond this face, so D is not 0 on its axis; an inconsistent
    // D divides as single precision does.
    const float t = (plane - s.c[axis]) / d.c[axis];
    geometry::StoreFloat(t_out, t);
    for (int k = 0; k < 3; ++k) {
      if (k == axis) {
        // The corner's coordinate itself, bit for bit.
        vdk::guest::At<vdk::be_u32>(point_out + 4 * k) =
            vdk::guest::At<vdk::be_u32>(corner + 4 * k);
      } else {
        geometry::StoreFloat(point_out + 4 * k, geometry::Fmadd(d.c[k], t, s.c[k]));
      }
    }
    if ((OnFace(axis, point_out, min_at, max_at) & 0xFF) != 0) {
      geometry::CopyWords(normal_out, kBoxFaceNormals + 12 * face);
      return 1;
    }
  }
  return 0;
}
VDK_GUEST_FUNCTION(kIntersectSegmentBoxFace, IntersectSegmentBoxFace);

}  // namespace tavo::render::collision

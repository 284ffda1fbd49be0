// Ray against an axis-aligned box: the faces the ray may cross, chosen from the outcodes of its
// start and of a far point ahead on it, each tested at its plane's crossing with the face's
// rectangle test. The ray has no upper bound on its parameter.
#include "render/collision/collision_api.h"
#include "render/collision/geometry.h"

namespace tavo::render::collision {

using geometry::Point;

namespace {

// The faces in outcode bit order: the bit, its axis, whether its plane is the maximum, and the
// rectangle test of the two other axes.
struct RayFace {
  uint32_t bit;
  int axis;
  bool maximum;
  uint32_t (*on_face)(uint32_t point, uint32_t min, uint32_t max);
};
constexpr RayFace kRayFaces[6] = {
    {1, 0, false, PointInBoxYZ}, {2, 0, true, PointInBoxYZ},   {4, 1, false, PointInBoxXZ},
    {8, 1, true, PointInBoxXZ},  {16, 2, false, PointInBoxXY}, {32, 2, true, PointInBoxXY},
};

// Whether the ray leaves the box through the face: it moves towards the face's side.
bool LeavesThrough(const RayFace& face, const Point& d, float zero) {
  return face.maximum ? d.c[face.axis] > zero : d.c[face.axis] < zero;
}

// Of the faces in mask, those across which the ray turns towards the box (both points lie beyond
// them): a minimum face when the direction is positive on its axis, a maximum face when negative.
uint32_t FacesTurnedInward(uint32_t mask, const Point& d, float zero) {
  uint32_t kept = 0;
  for (const RayFace& face : kRayFaces) {
    if ((mask & face.bit) == 0) continue;
    const float c = d.c[face.axis];
    if (face.maximum ? c < zero : c > zero) kept |= face.bit;
  }
  return kept;
}

// The crossing of the ray with the face's plane at t: the plane's own value on the face's axis,
// start + direction * t fused on the others.
Point CrossingAt(const RayFace& face, float plane, const Point& s, const Point& d, float t) {
  Point p = geometry::AlongFused(s, t, d);
  p.c[face.axis] = plane;
  return p;
}

// The face's plane value and the ray's parameter there (one rounded difference, one rounded
// quotient).
struct FacePlane {
  float plane;
  float t;
};
FacePlane PlaneOf(const RayFace& face, const Point& s, const Point& d, const Point& min,
                  const Point& max) {
  const float plane = face.maximum ? max.c[face.axis] : min.c[face.axis];
  return {plane, (plane - s.c[face.axis]) / d.c[face.axis]};
}

// The crossing at t written to a frame local and put to the face's rectangle test.
bool CrossingOnFace(const RayFace& face, const Point& p, uint32_t min, uint32_t max) {
  vdk::guest::StackLocal<engine::transform::Vector3> crossing;
  geometry::Store(crossing.address(), p);
  return face.on_face(crossing.address(), min, max) != 0;
}

}  // namespace

uint32_t IntersectRayBox(uint32_t start, uint32_t far_point, uint32_t direction, uint32_t min_at,
                         uint32_t max_at, uint32_t inside_out, uint32_t t_out) {
  vdk::guest::Enter(kIntersectRayBox);
  const Point s = geometry::Load(start);
  const uint32_t c1 = geometry::OutcodeOf(s, min_at, max_at);
  const uint32_t c2 = PointBoxOutcode(far_point, min_at, max_at);
  const Point d = geometry::Load(direction);
  const float zero = *image::kZero;
  uint32_t faces;
  if (c1 == 0 && c2 == 0) {
    // The stretch lies inside: per axis the face the direction points to (none for a zero).
    faces = 0;
    for (int k = 0; k < 3; ++k) {
      if (d.c[k] > zero) {
        faces |= 2u << (2 * k);
      } else if (d.c[k] != zero) {
        faces |= 1u << (2 * k);
      }
    }
  } else if (c1 == 0) {
    faces = c2;
  } else if ((c1 & c2) != 0) {
    faces = FacesTurnedInward(c1 & c2, d, zero);
  } else {
    faces = c1;
  }
  const Point min = geometry::Load(min_at);
  const Point max = geometry::Load(max_at);
  for (const RayFace& face : kRayFaces) {
    if ((faces & face.bit) == 0) continue;
    const FacePlane f = PlaneOf(face, s, d, min, max);
    geometry::StoreFloat(t_out, f.t);
    if (f.t < zero) continue;
    if (!CrossingOnFace(face, CrossingAt(face, f.plane, s, d, f.t), min_at, max_at)) continue;
    vdk::guest::At<vdk::be_u8>(inside_out) = LeavesThrough(face, d, zero) ? 1 : 0;
    return 1;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kIntersectRayBox, IntersectRayBox);

uint32_t RayHitsBox(uint32_t start, uint32_t far_point, uint32_t direction, uint32_t min_at,
                    uint32_t max_at) {
  vdk::guest::Enter(kRayHitsBox);
  const Point s = geometry::Load(start);
  const uint32_t c1 = geometry::OutcodeOf(s, min_at, max_at);
  if (c1 == 0) return 1;
  const uint32_t c2 = PointBoxOutcode(far_point, min_at, max_at);
  if (c2 == 0) return 1;
  const Point d = geometry::Load(direction);
  const float zero = *image::kZero;
  uint32_t faces = c1;
  if ((c1 & c2) != 0) {
    faces = c1 & c2;
    // Moving away across any common face plane: the ray never comes back.
    for (const RayFace& face : kRayFaces)
      if ((faces & face.bit) != 0 && LeavesThrough(face, d, zero)) return 0;
  }
  const Point min = geometry::Load(min_at);
  const Point max = geometry::Load(max_at);
  for (const RayFace& face : kRayFaces) {
    if ((faces & face.bit) == 0) continue;
    // A direction parallel to the plane never reaches it: the face is passed over (the guest
    // took the distance undivided and tested a crossing the ray never makes).
    if (d.c[face.axis] == zero) continue;
    const FacePlane f = PlaneOf(face, s, d, min, max);
    if (f.t < zero) continue;
    if (CrossingOnFace(face, CrossingAt(face, f.plane, s, d, f.t), min_at, max_at)) return 1;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kRayHitsBox, RayHitsBox);

}  // namespace tavo::render::collision

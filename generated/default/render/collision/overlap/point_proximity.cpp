// A point against a line, a segment, a sphere, a box and a cone; the box around a sphere. Points on
// a line or segment are the product and the sum each rounded; squared distances are summed y, z, x.
#include "render/collision/collision_api.h"
#include "render/collision/geometry.h"

namespace tavo::render::collision {

using geometry::Point;

namespace {

// The parameter of p's projection on the line a + t*d (d not zero).
float ProjectionParameter(const Point& p, const Point& a, const Point& d) {
  return geometry::Dot(d, geometry::Sub(p, a)) / geometry::Dot(d, d);
}

}  // namespace

float ClosestPointOnLine(uint32_t point, uint32_t origin, uint32_t direction, uint32_t t_out,
                         uint32_t closest_out) {
  vdk::guest::Enter(kClosestPointOnLine);
  const Point p = geometry::Load(point);
  const Point a = geometry::Load(origin);
  const Point d = geometry::Load(direction);
  if (geometry::IsZero(d)) {
    geometry::StoreFloat(t_out, *image::kZero);
    geometry::CopyWords(closest_out, origin);
  } else {
    const float t = ProjectionParameter(p, a, d);
    geometry::StoreFloat(t_out, t);
    geometry::Store(closest_out, geometry::AlongRounded(a, t, d));
  }
  return std::sqrt(geometry::DistanceSquaredYzx(geometry::Load(closest_out), p));
}
VDK_GUEST_FUNCTION(kClosestPointOnLine, ClosestPointOnLine);

float SegmentPointDistanceSquared(uint32_t point, uint32_t start, uint32_t vector) {
  vdk::guest::Enter(kSegmentPointDistanceSquared);
  const Point p = geometry::Load(point);
  const Point a = geometry::Load(start);
  const Point e = geometry::Load(vector);
  Point q = a;
  if (!geometry::IsZero(e)) {
    const float t = ProjectionParameter(p, a, e);
    if (t < *image::kZero) {
      q = a;
    } else if (t > *image::kOne) {
      q = geometry::Add(a, e);
    } else {
      q = geometry::AlongRounded(a, t, e);
    }
  }
  return geometry::DistanceSquaredYzx(q, p);
}
VDK_GUEST_FUNCTION(kSegmentPointDistanceSquared, SegmentPointDistanceSquared);

uint32_t PointInSphere(uint32_t point, uint32_t center, float radius) {
  vdk::guest::Enter(kPointInSphere);
  const float d2 = geometry::DistanceSquaredYzx(geometry::Load(point), geometry::Load(center));
  return d2 > radius * radius ? 0 : 1;
}
VDK_GUEST_FUNCTION(kPointInSphere, PointInSphere);

bool PointInBox(uint32_t point, uint32_t min_at, uint32_t max_at) {
  vdk::guest::Enter(kPointInBox);
  return geometry::InBox(geometry::Load(point), geometry::Load(min_at), geometry::Load(max_at));
}
VDK_GUEST_FUNCTION(kPointInBox, PointInBox);

uint32_t PointInCone(uint32_t point, uint32_t apex, uint32_t base, float radius) {
  vdk::guest::Enter(kPointInCone);
  // The axis, the parameter and the closest point live in the routine's frame.
  struct Frame {
    engine::transform::Vector3 axis;
    engine::transform::Vector3 closest;
    vdk::be_f32 t;
  };
  vdk::guest::StackLocal<Frame> frame;
  const uint32_t at = frame.address();
  geometry::Store(at + offsetof(Frame, axis),
                  geometry::Sub(geometry::Load(base), geometry::Load(apex)));
  const float distance = ClosestPointOnLine(point, apex, at + offsetof(Frame, axis),
                                            at + offsetof(Frame, t), at + offsetof(Frame, closest));
  const float t = frame->t;
  if (t < *image::kZero) return 0;
  if (t > *image::kOne) return 0;
  if (radius * t < distance) return 0;
  return 1;
}
VDK_GUEST_FUNCTION(kPointInCone, PointInCone);

void BoxAroundSphere(uint32_t min_out, uint32_t max_out, uint32_t center, float radius) {
  vdk::guest::Enter(kBoxAroundSphere);
  const Point c = geometry::Load(center);
  geometry::Store(min_out, {{c.x() - radius, c.y() - radius, c.z() - radius}});
  geometry::Store(max_out, {{c.x() + radius, c.y() + radius, c.z() + radius}});
}
VDK_GUEST_FUNCTION(kBoxAroundSphere, BoxAroundSphere);

}  // namespace tavo::render::collision

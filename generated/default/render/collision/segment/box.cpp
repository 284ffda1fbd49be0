// Segment against an axis-aligned box: the entry parameter from the outcodes of the two ends and,
// where two or three axes separate them, the face tests.
#include "render/collision/segment/box.h"

#include "render/collision/collision_api.h"
#include "render/collision/geometry.h"
#include "render/collision/overlap/point_outcode.h"

namespace tavo::render::collision {

using geometry::Point;

namespace {

constexpr int8_t kAxisX = 88;  // 'X'
constexpr int8_t kAxisY = 89;  // 'Y'
constexpr int8_t kAxisZ = 90;  // 'Z'

// The faces in the order the general case visits them: outcode bit, axis, axis code.
struct Face {
  uint32_t bit;
  int axis;
  int8_t code;
  bool maximum;
};
constexpr Face kFaces[6] = {
    {1, 0, kAxisX, false}, {2, 0, kAxisX, true},   {4, 1, kAxisY, false},
    {8, 1, kAxisY, true},  {16, 2, kAxisZ, false}, {32, 2, kAxisZ, true},
};

}  // namespace

namespace {

// TestSegmentBoxFace on host floats.
uint32_t FaceTest(const Point& s, const Point& d, const Point& min, const Point& max, float t,
                  int8_t axis) {
  int i = 0, j = 1;  // 'Z'; an unknown code asserts and is tested as 'Z'
  if (axis == kAxisX) {
    i = 1, j = 2;
  } else if (axis == kAxisY) {
    i = 0, j = 2;
  } else if (axis != kAxisZ) {
    geometry::RaiseAssertion();
  }
  const float zero = *image::kZero;
  for (const int k : {i, j}) {
    const float c = geometry::Fmadd(d.c[k], t, s.c[k]);
    if (d.c[k] > zero) {
      if (c > max.c[k]) return 0;
      if (c < min.c[k]) return 2;
    } else {
      if (c < min.c[k]) return 0;
      if (c > max.c[k]) return 2;
    }
  }
  return 1;
}

}  // namespace

uint32_t TestSegmentBoxFace(uint32_t start, uint32_t delta, uint32_t min_at, uint32_t max_at,
                            float t, int8_t axis) {
  vdk::guest::Enter(kTestSegmentBoxFace);
  return FaceTest(geometry::Load(start), geometry::Load(delta), geometry::Load(min_at),
                  geometry::Load(max_at), t, axis);
}
VDK_GUEST_FUNCTION(kTestSegmentBoxFace, TestSegmentBoxFace);

uint32_t geometry::SegmentEntersBox(const Point& s, const Point& d, const Point& min,
                                    const Point& max, uint32_t t_out) {
  // Without the caller's cell the parameters are computed all the same and kept nowhere.
  const auto write = [t_out](float value) {
    if (t_out != 0) geometry::StoreFloat(t_out, value);
  };
  const uint32_t o1 = PointOutcode(s, min, max);
  if (o1 == 0) {
    write(*image::kZero);
    return 1;
  }
  const uint32_t o2 = PointOutcode(geometry::Add(s, d), min, max);
  if (o2 == 0) {
    write(*image::kOne);
    return 1;
  }
  if ((o1 & o2) != 0) return 0;  // both ends beyond one face plane
  // Only the planes of one axis separate the ends: the plane the start lies beyond.
  const uint32_t u = o1 | o2;
  const auto single_axis = [&](int k, uint32_t low_bit) -> uint32_t {
    if (t_out == 0) return 1;
    const float plane = (o1 & low_bit) != 0 ? min.c[k] : max.c[k];
    write((plane - s.c[k]) / d.c[k]);
    return 1;
  };
  if ((u & 15) == 0) return single_axis(2, 16);
  if ((u & 51) == 0) return single_axis(1, 4);
  if ((u & 60) == 0) return single_axis(0, 1);
  // Two or three axes: the start's faces in bit order until one decides.
  const float zero = *image::kZero;
  for (const Face& face : kFaces) {
    if ((o1 & face.bit) == 0) continue;
    const int k = face.axis;
    const float distance = (face.maximum ? max.c[k] : min.c[k]) - s.c[k];
    write(distance);
    if (face.maximum) {
      if (!(d.c[k] < zero)) geometry::RaiseAssertion();
      if (!(distance < zero)) geometry::RaiseAssertion();
    } else {
      if (!(d.c[k] > zero)) geometry::RaiseAssertion();
      if (!(distance > zero)) geometry::RaiseAssertion();
    }
    const float t = distance / d.c[k];
    write(t);
    vdk::guest::Enter(kTestSegmentBoxFace);
    const uint32_t r = FaceTest(s, d, min, max, t, face.code);
    if (r == 0 || r == 1) return r;
  }
  return 0;
}

// The segment and the box are read once, before anything is written: a parameter cell inside
// them is not supported.
uint32_t IntersectSegmentBox(uint32_t start, uint32_t delta, uint32_t min_at, uint32_t max_at,
                             uint32_t t_out) {
  vdk::guest::Enter(kIntersectSegmentBox);
  return geometry::SegmentEntersBox(geometry::Load(start), geometry::Load(delta),
                                    geometry::Load(min_at), geometry::Load(max_at), t_out);
}
VDK_GUEST_FUNCTION(kIntersectSegmentBox, IntersectSegmentBox);

}  // namespace tavo::render::collision

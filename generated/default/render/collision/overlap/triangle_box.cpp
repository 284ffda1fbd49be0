// Whether a triangle and a box share a point: the vertices' region codes accept or reject first,
// then the box's edge planes (weighted by its extents) reject, then the triangle's edges are
// crossed with the box's faces and the box's four diagonals with the triangle.
#include "render/collision/overlap/triangle_box.h"

#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include <vdk/guest/guest.h>

#include "render/collision/collision_api.h"
#include "render/collision/geometry.h"
#include "render/collision/overlap/point_outcode.h"

namespace tavo::render::collision {

namespace {

using geometry::Point;

// One edge of the box: the axes (a, b) it is not parallel to, and on each whether the edge lies on
// the maximum side.
struct BoxEdge {
  int a, b;
  bool a_max, b_max;
};
// In the order of the code's bits, 0x001 first.
constexpr BoxEdge kBoxEdges[12] = {
    {0, 1, true, true}, {0, 1, true, false}, {0, 1, false, true}, {0, 1, false, false},
    {0, 2, true, true}, {0, 2, true, false}, {0, 2, false, true}, {0, 2, false, false},
    {1, 2, true, true}, {1, 2, true, false}, {1, 2, false, true}, {1, 2, false, false},
};

EdgePlanes EdgePlanesOf(const Point& min, const Point& max, const Point& w_max,
                        const Point& w_min) {
  EdgePlanes planes;
  for (int bit = 0; bit < 12; ++bit) {
    const BoxEdge& e = kBoxEdges[bit];
    planes.wa[bit] = e.a_max ? w_max.c[e.a] : w_min.c[e.a];
    planes.wb[bit] = e.b_max ? w_max.c[e.b] : w_min.c[e.b];
    const float ca = e.a_max ? max.c[e.a] : min.c[e.a];
    const float cb = e.b_max ? max.c[e.b] : min.c[e.b];
    planes.corner_side[bit] = ca * planes.wa[bit] + cb * planes.wb[bit];
  }
  return planes;
}

// The bits of the edge planes the point lies beyond. The planes of bits 4g to 4g + 3 share their
// axes (0 and 1, 0 and 2, 1 and 2), so each group of four is one packed product, sum and compare
// (each lane rounded as the scalar forms, a NaN side beyond no plane).
uint32_t EdgeOutcodeOf(const Point& p, const EdgePlanes& planes) {
  constexpr int kGroupAxes[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  uint32_t code = 0;
  for (int g = 0; g < 3; ++g) {
    const __m128 a = _mm_set1_ps(p.c[kGroupAxes[g][0]]);
    const __m128 b = _mm_set1_ps(p.c[kGroupAxes[g][1]]);
    const __m128 side = _mm_add_ps(_mm_mul_ps(a, _mm_loadu_ps(planes.wa + 4 * g)),
                                   _mm_mul_ps(b, _mm_loadu_ps(planes.wb + 4 * g)));
    const __m128 beyond = _mm_cmpgt_ps(side, _mm_loadu_ps(planes.corner_side + 4 * g));
    code |= static_cast<uint32_t>(_mm_movemask_ps(beyond)) << (4 * g);
  }
  return code;
}

// Where the tests put their candidate points. The guest routines write each to their output
// point and test what they read back from it (the output may share words with their inputs); the
// tree build's test has no output anyone reads, so its candidates stay in host floats.
struct GuestCandidates {
  uint32_t out;
  Point Place(const Point& p) const {
    geometry::Store(out, p);
    return geometry::Load(out);
  }
};
struct HostCandidates {
  Point Place(const Point& p) const { return p; }
};

// Whether s + t*d crosses the face of the given axis at plane within the rectangle of the two
// other axes (the axis a constant, so the crossing point stays in registers).
template <int kAxis, typename Candidates>
bool CrossesFace(const Point& s, const Point& d, const Point& min, const Point& max, float plane,
                 const Candidates& candidates) {
  constexpr int kFirst = kAxis == 0 ? 1 : 0;
  constexpr int kSecond = kAxis == 2 ? 1 : 2;
  const float t = (plane - s.c[kAxis]) / d.c[kAxis];
  Point crossing;
  crossing.c[kAxis] = plane;
  crossing.c[kFirst] = geometry::Fmadd(d.c[kFirst], t, s.c[kFirst]);
  crossing.c[kSecond] = geometry::Fmadd(d.c[kSecond], t, s.c[kSecond]);
  return geometry::InFaceRectangle(candidates.Place(crossing), kFirst, kSecond, min, max);
}

// The face walk of SegmentCrossesBoxFace: the faces of the mask's bits in order (bit 1 the
// minimum x face, 2 the maximum, then y and z).
template <typename Candidates>
bool CrossesMaskedFace(const Point& s, const Point& d, const Point& min, const Point& max,
                       uint32_t mask, const Candidates& candidates) {
  return ((mask & 0x01u) != 0 && CrossesFace<0>(s, d, min, max, min.c[0], candidates)) ||
         ((mask & 0x02u) != 0 && CrossesFace<0>(s, d, min, max, max.c[0], candidates)) ||
         ((mask & 0x04u) != 0 && CrossesFace<1>(s, d, min, max, min.c[1], candidates)) ||
         ((mask & 0x08u) != 0 && CrossesFace<1>(s, d, min, max, max.c[1], candidates)) ||
         ((mask & 0x10u) != 0 && CrossesFace<2>(s, d, min, max, min.c[2], candidates)) ||
         ((mask & 0x20u) != 0 && CrossesFace<2>(s, d, min, max, max.c[2], candidates));
}

// +0.0 or -0.0: the bits without the sign all zero.
bool IsSignedZero(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return (bits & 0x7FFFFFFFu) == 0;
}

// The triangle as the guest routine reads it: each corner and the normal from guest memory when
// the test needs them, the candidates through the output point.
struct GuestTriangle : GuestCandidates {
  uint32_t corners[3];
  uint32_t normal;
  Point Corner(int i) const { return geometry::Load(corners[i]); }
  Point Normal() const { return geometry::Load(normal); }
  bool Contains(const Point& p, const Point& /*n*/) const {
    return geometry::PointInTriangleAt(p, corners[0], corners[1], corners[2], normal);
  }
};

// The triangle as the tree build holds it: the corners in host floats (read once from the
// mesh), the normal read from guest memory when the test needs it, no output point.
struct HostTriangle : HostCandidates {
  const Point* corners[3];
  uint32_t normal;
  Point Corner(int i) const { return *corners[i]; }
  Point Normal() const { return geometry::Load(normal); }
  bool Contains(const Point& p, const Point& n) const {
    return geometry::PointInTriangle(p, *corners[0], *corners[1], *corners[2], n);
  }
};

// The box the guest routine reads: its extent and edge planes formed when the test comes to them.
struct GuestBox {
  Point min, max;
  Point Extent() const { return geometry::Sub(max, min); }
  EdgePlanes Planes(const Point& extent) const {
    const Point w_min{{-extent.c[0], -extent.c[1], -extent.c[2]}};
    return EdgePlanesOf(min, max, extent, w_min);
  }
};

// A box formed once for many tests.
struct HeldBox {
  const TriangleTestBox& box;
  const Point& min;
  const Point& max;
  const Point& Extent() const { return box.extent; }
  const EdgePlanes& Planes(const Point& /*extent*/) const { return box.planes; }
};

template <typename Triangle, typename Box>
bool TriangleMeetsBox(const Triangle& triangle, const Box& box) {
  const Point& min = box.min;
  const Point& max = box.max;
  Point v[3];
  uint32_t code[3];
  for (int i = 0; i < 3; ++i) {
    v[i] = triangle.Corner(i);
    code[i] = PointOutcode(v[i], min, max);
    if (code[i] == 0) return true;  // a vertex inside or on the box
  }
  if ((code[0] & code[1] & code[2]) != 0) return false;

  const Point& extent = box.Extent();
  const auto& planes = box.Planes(extent);
  for (int i = 0; i < 3; ++i)
    code[i] |= EdgeOutcodeOf(v[i], planes) << 8;
  if ((code[0] & code[1] & code[2]) != 0) return false;

  // The edges (first, second), (first, third), (second, third) against the faces between their
  // ends.
  constexpr int kEdges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (const auto& edge : kEdges) {
    const uint32_t from = code[edge[0]];
    const uint32_t to = code[edge[1]];
    if ((from & to) != 0) continue;
    const Point direction = geometry::Sub(v[edge[1]], v[edge[0]]);
    if (CrossesMaskedFace(v[edge[0]], direction, min, max, from | to, triangle)) return true;
  }

  // The box's diagonals against the triangle's plane, each crossing inside the diagonal tested
  // against the triangle.
  const Point n = triangle.Normal();
  const float plane = geometry::Dot(n, v[0]);
  const float low = *image::kZero;
  const float high = *image::kOne;
  const Point diagonals[4][2] = {
      {{{min.c[0], min.c[1], min.c[2]}}, {{extent.c[0], extent.c[1], extent.c[2]}}},
      {{{min.c[0], max.c[1], min.c[2]}}, {{extent.c[0], -extent.c[1], extent.c[2]}}},
      {{{min.c[0], min.c[1], max.c[2]}}, {{extent.c[0], extent.c[1], -extent.c[2]}}},
      {{{min.c[0], max.c[1], max.c[2]}}, {{extent.c[0], -extent.c[1], -extent.c[2]}}},
  };
  for (const auto& diagonal : diagonals) {
    const Point& start = diagonal[0];
    const Point& direction = diagonal[1];
    const float denominator = geometry::Dot(n, direction);
    if (IsSignedZero(denominator)) continue;
    const float t = (plane - geometry::Dot(n, start)) / denominator;
    if (t < low || t > high) continue;  // a NaN goes on to the triangle test
    if (triangle.Contains(triangle.Place(geometry::AlongFused(start, t, direction)), n))
      return true;
  }
  return false;
}

bool TriangleMeetsBox(uint32_t a_at, uint32_t b_at, uint32_t c_at, uint32_t normal_at,
                      uint32_t min_at, uint32_t max_at, uint32_t out) {
  const Point min = geometry::Load(min_at);
  const Point max = geometry::Load(max_at);
  return TriangleMeetsBox(GuestTriangle{{out}, {a_at, b_at, c_at}, normal_at}, GuestBox{min, max});
}

}  // namespace

uint32_t PointBoxEdgeOutcode(uint32_t point, uint32_t min, uint32_t max, uint32_t w_max,
                             uint32_t w_min) {
  vdk::guest::Enter(kPointBoxEdgeOutcode);
  return EdgeOutcodeOf(geometry::Load(point),
                       EdgePlanesOf(geometry::Load(min), geometry::Load(max), geometry::Load(w_max),
                                    geometry::Load(w_min)));
}
VDK_GUEST_FUNCTION(kPointBoxEdgeOutcode, PointBoxEdgeOutcode);

uint32_t SegmentCrossesBoxFace(uint32_t start, uint32_t /*end*/, uint32_t direction, uint32_t min,
                               uint32_t max, uint32_t mask, uint32_t out) {
  vdk::guest::Enter(kSegmentCrossesBoxFace);
  return CrossesMaskedFace(geometry::Load(start), geometry::Load(direction), geometry::Load(min),
                           geometry::Load(max), mask, GuestCandidates{out})
             ? 1
             : 0;
}
VDK_GUEST_FUNCTION(kSegmentCrossesBoxFace, SegmentCrossesBoxFace);

uint32_t IntersectTriangleBox(uint32_t a, uint32_t b, uint32_t c, uint32_t normal, uint32_t min,
                              uint32_t max, uint32_t out) {
  vdk::guest::Enter(kIntersectTriangleBox);
  if (out != 0) return TriangleMeetsBox(a, b, c, normal, min, max, out) ? 1 : 0;
  // Without an output point the candidates go to a point of the test's own frame.
  vdk::guest::StackLocal<engine::transform::Vector3> local;
  return TriangleMeetsBox(a, b, c, normal, min, max, local.address()) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIntersectTriangleBox, IntersectTriangleBox);

TriangleTestBox TriangleTestBoxOf(const Point& min, const Point& max) {
  const GuestBox box{min, max};
  const Point extent = box.Extent();
  return {min, max, extent, box.Planes(extent)};
}

bool TriangleMeetsBoxOnHost(const Point& a, const Point& b, const Point& c, uint32_t normal,
                            const TriangleTestBox& box) {
  return TriangleMeetsBox(HostTriangle{{}, {&a, &b, &c}, normal}, HeldBox{box, box.min, box.max});
}

}  // namespace tavo::render::collision

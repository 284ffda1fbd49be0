// The primitive tests' arithmetic: points read from guest memory into host floats, and the sums,
// products and dot products in the console's single precision. Every + - * / of a float rounds
// once; Fmadd and Fmsub are the guest's fused forms (one rounding of the exact a*b + c).
#pragma once

#include <cmath>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdk/guest/trap.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_records.h"
#include "render/collision/collision_api.h"

namespace tavo::render::collision::geometry {

// The fused forms: a * b + c (fmadds), a * b - c (fmsubs), c - a * b (fnmsubs).
using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;
using vdk::ppc::Fnmsub;

// A point or vector as host floats, axis 0 x, 1 y, 2 z.
struct Point {
  float c[3];
  float x() const { return c[0]; }
  float y() const { return c[1]; }
  float z() const { return c[2]; }
};

inline Point Load(uint32_t address) {
  const auto& v = vdk::guest::At<engine::transform::Vector3>(address);
  return {{v.x, v.y, v.z}};
}
inline void Store(uint32_t address, const Point& p) {
  auto& v = vdk::guest::At<engine::transform::Vector3>(address);
  v.x = p.c[0];
  v.y = p.c[1];
  v.z = p.c[2];
}
// The three words at from copied to to unchanged (NaN payloads and signed zeros survive).
inline void CopyWords(uint32_t to, uint32_t from) {
  for (uint32_t k = 0; k < 3; ++k)
    vdk::guest::At<vdk::be_u32>(to + 4 * k) = vdk::guest::At<vdk::be_u32>(from + 4 * k);
}
inline void StoreFloat(uint32_t address, float value) {
  vdk::guest::At<vdk::be_f32>(address) = value;
}

inline Point Sub(const Point& a, const Point& b) {
  return {{a.c[0] - b.c[0], a.c[1] - b.c[1], a.c[2] - b.c[2]}};
}
inline Point Add(const Point& a, const Point& b) {
  return {{a.c[0] + b.c[0], a.c[1] + b.c[1], a.c[2] + b.c[2]}};
}
// s + t*d, each coordinate with one rounding.
inline Point AlongFused(const Point& s, float t, const Point& d) {
  return {{Fmadd(t, d.c[0], s.c[0]), Fmadd(t, d.c[1], s.c[1]), Fmadd(t, d.c[2], s.c[2])}};
}
// a + t*v, the product rounded, then the sum.
inline Point AlongRounded(const Point& a, float t, const Point& v) {
  return {{a.c[0] + t * v.c[0], a.c[1] + t * v.c[1], a.c[2] + t * v.c[2]}};
}
// a . b: the x product, then y and z added fused.
inline float Dot(const Point& a, const Point& b) {
  return Fmadd(a.c[2], b.c[2], Fmadd(a.c[1], b.c[1], a.c[0] * b.c[0]));
}
// |a - b|^2 summed y first, then z, then x, fused.
inline float DistanceSquaredYzx(const Point& a, const Point& b) {
  const float dy = a.c[1] - b.c[1];
  const float dz = a.c[2] - b.c[2];
  const float dx = a.c[0] - b.c[0];
  return Fmadd(dx, dx, Fmadd(dz, dz, dy * dy));
}
// Inside or on the box's surface: each axis against its minimum, then its maximum; a NaN fails
// neither comparison.
inline bool InBox(const Point& p, const Point& min, const Point& max) {
  for (int k = 0; k < 3; ++k) {
    if (p.c[k] < min.c[k]) return false;
    if (p.c[k] > max.c[k]) return false;
  }
  return true;
}
// Each component +0.0 or -0.0.
inline bool IsZero(const Point& v) {
  return v.c[0] == 0.0f && v.c[1] == 0.0f && v.c[2] == 0.0f;
}

// Shared steps of the primitive tests (defined beside the Part that names them).
// The box of the segment from o to e (relative to a sphere's centre, moving by d) against the cube
// of half-side r around the centre, inclusive.
bool SegmentMeetsSphereCube(const Point& o, const Point& e, const Point& d, float r);
// The parameters at which s + t*d crosses the sphere (c, r): the roots of
// (d.d) t^2 + 2 (d.w) t + (w.w - r*r) with w = s - c, r*r unrounded in the last difference.
QuadraticRoots SphereCrossings(const Point& s, const Point& d, const Point& c, float r);
// Point in triangle for a point held in host floats (the vertices and normal read at their
// addresses).
bool PointInTriangleAt(const Point& p, uint32_t a, uint32_t b, uint32_t c, uint32_t normal);
// The same for a triangle and normal held in host floats.
bool PointInTriangle(const Point& p, const Point& a, const Point& b, const Point& c,
                     const Point& normal);
// The segment's box against the triangle's box.
bool SegmentTriangleBoxesOverlap(const Point& s, const Point& d, uint32_t a, uint32_t b,
                                 uint32_t c);
// The outcode of a point held in host floats against the box at min and max.
uint32_t OutcodeOf(const Point& p, uint32_t min, uint32_t max);
// Whether the point lies within the box's extent on axes first and second, bounds included: the
// first axis against its minimum and maximum, then the second; a NaN fails no comparison.
inline bool InFaceRectangle(const Point& p, int first, int second, const Point& min,
                            const Point& max) {
  for (const int k : {first, second}) {
    if (p.c[k] < min.c[k]) return false;
    if (p.c[k] > max.c[k]) return false;
  }
  return true;
}
// The engine assertion: logged by the trap handler; the code goes on after it.
inline void RaiseAssertion() {
  vdk::guest::Trap(vdk::trap::kDebugBreak);
}

}  // namespace tavo::render::collision::geometry

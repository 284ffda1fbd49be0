// The point-by-matrix arithmetic that the point routines and the mesh vertex routines share:
// the matrix's first three columns loaded once in host order, and one point carried through them.
#pragma once

#include <vdk/ppc/fpu.h>
#include <vdk/ppc/word_swap.h>

#include "engine/transform/transform_records.h"

namespace tavo::render::resources::point_math {

using vdk::ppc::Fmadd;

// The first three columns of rows 0 to 3, in host order.
struct AffineColumns {
  float m[4][3];
};

inline AffineColumns LoadColumns(const engine::transform::Matrix4& matrix) {
  AffineColumns a;
  for (int r = 0; r < 4; ++r) {
    float row[4];
    _mm_storeu_ps(row, vdk::ppc::LoadGuestFloats4(&matrix.m[engine::transform::MatrixIndex(r, 0)]));
    for (int c = 0; c < 3; ++c)
      a.m[r][c] = row[c];
  }
  return a;
}

// x' = (m00*x + (m20*z + m10*y)) + m30, and for c = 1, 2: (m1c*y + (m2c*z + m0c*x)) + m3c: the
// first product rounded alone, the other two fused on in that order, the translation added last.
[[gnu::always_inline]] inline float ComponentX(const AffineColumns& a, float x, float y, float z) {
  return Fmadd(a.m[0][0], x, Fmadd(a.m[2][0], z, a.m[1][0] * y)) + a.m[3][0];
}
[[gnu::always_inline]] inline float ComponentYZ(const AffineColumns& a, int c, float x, float y,
                                                float z) {
  return Fmadd(a.m[1][c], y, Fmadd(a.m[2][c], z, a.m[0][c] * x)) + a.m[3][c];
}

// The three floats of a point in host order.
struct Xyz {
  float x, y, z;
};
template <typename Point>
inline Xyz Read(const Point& p) {
  return {p.x, p.y, p.z};
}
// The same from 16 guest bytes at once: the point and the four bytes after it, which must lie in
// the run being read (the next element of an array, or a padded point's fourth word).
[[gnu::always_inline]] inline Xyz ReadWide(const void* p) {
  const __m128 v = vdk::ppc::LoadGuestFloats4(p);
  return {_mm_cvtss_f32(v), _mm_cvtss_f32(_mm_movehdup_ps(v)), _mm_cvtss_f32(_mm_movehl_ps(v, v))};
}

// The point is read whole before anything is written, so out may be point.
template <typename Out>
[[gnu::always_inline]] inline void CarryPoint(Out& out, const AffineColumns& a, const Xyz& p) {
  const float x = p.x, y = p.y, z = p.z;
  const float ox = ComponentX(a, x, y, z);
  const float oy = ComponentYZ(a, 1, x, y, z);
  const float oz = ComponentYZ(a, 2, x, y, z);
  out.x = ox;
  out.y = oy;
  out.z = oz;
}

}  // namespace tavo::render::resources::point_math

// Building blocks shared by the axes, scale, orthonormalisation and rotation operations.
#pragma once

#include <cmath>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_internal.h"
#include "engine/transform/transform_records.h"

namespace tavo::engine::transform::ops {

// sqrt(x*x + y*y + z*z): x*x, then y and z added by fused multiply-adds, the root in single.
inline float Length3(float x, float y, float z) {
  return std::sqrt(detail::Fmadd(z, z, detail::Fmadd(y, y, x * x)));
}
inline float RowLength(const Matrix4& m, int row) {
  return Length3(m.m[MatrixIndex(row, 0)], m.m[MatrixIndex(row, 1)], m.m[MatrixIndex(row, 2)]);
}

// The unit axis (0 X, 1 Y, 2 Z) from the shared constants 1.0 and 0.0.
inline void WriteUnitAxis(Vector3& out, int axis) {
  axis == 0 ? detail::SetOne(out.x) : detail::SetZero(out.x);
  axis == 1 ? detail::SetOne(out.y) : detail::SetZero(out.y);
  axis == 2 ? detail::SetOne(out.z) : detail::SetZero(out.z);
}

// Rows 0 to 2 of the identity: (1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0).
inline void WriteIdentityRows(Matrix4& m) {
  for (int i = 0; i < 12; ++i)
    i % 5 == 0 ? detail::SetOne(m.m[i]) : detail::SetZero(m.m[i]);
}

// Row i's first three elements times f[i], then its fourth element 0.0; row 3 untouched.
inline void ScaleRows(Matrix4& m, float f0, float f1, float f2) {
  const float f[3] = {f0, f1, f2};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column)
      m.m[MatrixIndex(row, column)] = m.m[MatrixIndex(row, column)] * f[row];
    detail::SetZero(m.m[MatrixIndex(row, 3)]);
  }
}

// The rotation matrix of the transform's trailing floats read as a quaternion (x, y, z, w).
void QuaternionRotation(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Transform> transform);
// The matrix rebuilt from the quaternion in the trailing floats, keeping row 3 (all four
// elements): through a temporary on the guest stack, copied in with CopyMatrix4.
void RebuildFromQuaternion(vdk::GuestPtr<Transform> transform);

}  // namespace tavo::engine::transform::ops

// The kind of a transform found from its matrix, and a transform assembled from three axis rows
// and a translation.
#include <vdkruntime/crt/math.h>

#include "engine/transform/transform_internal.h"

namespace tavo::engine::transform {

namespace detail {

namespace {

float At(const Matrix4& m, int row, int column) {
  return m.m[MatrixIndex(row, column)];
}

// Kind and trailing floats (s0, s1, s2, 1.0), the floats given as values.
void SetKindAndScale(Transform& t, uint32_t kind, float s0, float s1, float s2) {
  t.kind = kind;
  t.extra[0] = s0;
  t.extra[1] = s1;
  t.extra[2] = s2;
  SetOne(t.extra[3]);
}
// Kind and trailing floats (e, e, e, 1.0) with e the raw word of a matrix element.
void SetKindAndElement(Transform& t, uint32_t kind, const vdk::be_f32& e0, const vdk::be_f32& e1,
                       const vdk::be_f32& e2) {
  t.kind = kind;
  CopyWord(t.extra[0], e0);
  CopyWord(t.extra[1], e1);
  CopyWord(t.extra[2], e2);
  SetOne(t.extra[3]);
}
void SetKindAndOnes(Transform& t, uint32_t kind) {
  t.kind = kind;
  SetExtraOnes(t);
}

bool IsDiagonal(const Matrix4& m, float tol) {
  return WithinTolerance(At(m, 0, 1), tol) && WithinTolerance(At(m, 0, 2), tol) &&
         WithinTolerance(At(m, 1, 0), tol) && WithinTolerance(At(m, 1, 2), tol) &&
         WithinTolerance(At(m, 2, 0), tol) && WithinTolerance(At(m, 2, 1), tol);
}

// A diagonal 3x3 part that is not the identity: a scale, a half turn or a mirror.
void DeriveDiagonalKind(Transform& t, float tol) {
  const Matrix4& m = t.matrix;
  const vdk::be_f32& e00 = m.m[MatrixIndex(0, 0)];
  const vdk::be_f32& e11 = m.m[MatrixIndex(1, 1)];
  const vdk::be_f32& e22 = m.m[MatrixIndex(2, 2)];
  const float m00 = e00, m11 = e11, m22 = e22;
  if (WithinTolerance(m00 - m11, tol) && WithinTolerance(m00 - m22, tol)) {
    SetKindAndElement(t, kKindUniformScale, e00, e00, e00);
    return;
  }
  if (WithinTolerance(std::fabs(m00) - std::fabs(m11), tol) &&
      WithinTolerance(std::fabs(m11) - std::fabs(m22), tol)) {
    const float sign = (m22 * m11) * m00;
    if (sign > 0.0f) {  // two negative entries: a half turn
      const float s = std::fabs(m00);
      if (WithinTolerance(s - *image::kOne, tol)) {
        SetKindAndOnes(t, kKindRotation);
      } else {
        SetKindAndScale(t, kKindRotationUniformScale, s, s, s);
      }
      return;
    }
  }
  SetKindAndElement(t, kKindAxisScale, e00, e11, e22);  // a mirror or differing magnitudes
}

float SquaredLength(const Matrix4& m, int row) {
  const float x = At(m, row, 0), y = At(m, row, 1), z = At(m, row, 2);
  return Dot3(x, x, y, y, z, z);
}

float RowDot(const Matrix4& m, int a, int b) {
  return Dot3(At(m, a, 0), At(m, b, 0), At(m, a, 1), At(m, b, 1), At(m, a, 2), At(m, b, 2));
}

// A 3x3 part with off-diagonal elements: a rotation with or without a scale, or a general matrix.
void DeriveRotationKind(Transform& t, float tol) {
  const Matrix4& m = t.matrix;
  const float l0 = SquaredLength(m, 0), l1 = SquaredLength(m, 1), l2 = SquaredLength(m, 2);
  t.extra[0] = l0;
  t.extra[1] = l1;
  t.extra[2] = l2;
  SetOne(t.extra[3]);
  float largest = l0;
  if (l1 > largest) largest = l1;
  if (l2 > largest) largest = l2;
  if (WithinTolerance(largest - *image::kOne, tol)) {
    SetKindAndOnes(t, kKindRotation);
    return;
  }
  if (!WithinTolerance(RowDot(m, 0, 1), tol) || !WithinTolerance(RowDot(m, 0, 2), tol) ||
      !WithinTolerance(RowDot(m, 1, 2), tol)) {
    t.kind = kKindGeneral;  // the squared lengths stay in the trailing floats
    return;
  }
  if (WithinTolerance(l0 - l1, tol) && WithinTolerance(l0 - l2, tol)) {
    const float s = vdk::crt::Sqrtf(l0);
    SetKindAndScale(t, kKindRotationUniformScale, s, s, s);
    return;
  }
  SetKindAndScale(t, kKindRotationAxisScale, vdk::crt::Sqrtf(l0), vdk::crt::Sqrtf(l1),
                  vdk::crt::Sqrtf(l2));
}

}  // namespace

void DeriveKind(Transform& t) {
  Matrix4& m = t.matrix;
  const float tol = Tolerance();
  if (!IsDiagonal(m, tol)) {
    DeriveRotationKind(t, tol);
    return;
  }
  const float one = *image::kOne;
  const bool unit = WithinTolerance(At(m, 0, 0) - one, tol) &&
                    WithinTolerance(At(m, 1, 1) - one, tol) &&
                    WithinTolerance(At(m, 2, 2) - one, tol);
  if (!unit) {
    DeriveDiagonalKind(t, tol);
    return;
  }
  // -0.0 counts as zero; there is no tolerance here.
  const bool at_origin = At(m, 3, 0) == 0.0f && At(m, 3, 1) == 0.0f && At(m, 3, 2) == 0.0f;
  if (at_origin) {
    SetIdentity(t);
    return;
  }
  t.kind = kKindTranslation;
  SetIdentityRows(m);
}

}  // namespace detail

void DeriveTransformKind(TransformPtr transform) {
  vdk::guest::Enter<"DeriveTransformKind">();
  detail::DeriveKind(*transform);
}

void SetTransformFromMatrix3(TransformPtr out, vdk::GuestPtr<Matrix3> rows,
                             Vector3Ptr translation) {
  vdk::guest::Enter<"SetTransformFromMatrix3">();
  Matrix4& m = out->matrix;
  const Matrix3& r = *rows;
  for (int i = 0; i < 3; ++i) {
    for (int c = 0; c < 3; ++c)
      detail::CopyWord(m.m[MatrixIndex(i, c)], r.m[3 * i + c]);
    detail::SetZero(m.m[MatrixIndex(i, 3)]);
  }
  const Vector3& t = *translation;
  detail::CopyWord(m.m[MatrixIndex(3, 0)], t.x);
  detail::CopyWord(m.m[MatrixIndex(3, 1)], t.y);
  detail::CopyWord(m.m[MatrixIndex(3, 2)], t.z);
  detail::SetOne(m.m[MatrixIndex(3, 3)]);
  detail::DeriveKind(*out);
}

}  // namespace tavo::engine::transform

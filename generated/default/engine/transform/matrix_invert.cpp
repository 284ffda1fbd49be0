// The matrix routines the inversions are built from: the negated translation row, the transposed
// rotation part, a row through the rotation part, scaled rows, the general affine inverse and the
// quaternion of a rotation matrix.
#include "engine/transform/transform_internal.h"

namespace tavo::engine::transform {

namespace detail {

namespace {

float At(const Matrix4& m, int row, int column) {
  return m.m[MatrixIndex(row, column)];
}

void SwapWords(vdk::be_f32& a, vdk::be_f32& b) {
  const vdk::be_f32 t = a;
  a = b;
  b = t;
}

}  // namespace

void NegateRow(Vector4& dst, const Vector4& src) {
  if (!(src.w == *image::kOne)) RaiseAssertion();
  NegateWord(dst.x, src.x);
  NegateWord(dst.y, src.y);
  NegateWord(dst.z, src.z);
  SetOne(dst.w);
}

void Transpose(Matrix4& dst, const Matrix4& src) {
  if (&dst == &src) {
    SwapWords(dst.m[MatrixIndex(0, 1)], dst.m[MatrixIndex(1, 0)]);
    SwapWords(dst.m[MatrixIndex(0, 2)], dst.m[MatrixIndex(2, 0)]);
    SwapWords(dst.m[MatrixIndex(1, 2)], dst.m[MatrixIndex(2, 1)]);
    return;
  }
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c)
      CopyWord(dst.m[MatrixIndex(r, c)], src.m[MatrixIndex(c, r)]);
    CopyWord(dst.m[MatrixIndex(r, 3)], src.m[MatrixIndex(r, 3)]);  // column 3 as it is
  }
  for (int c = 0; c < 4; ++c)
    CopyWord(dst.m[MatrixIndex(3, c)], src.m[MatrixIndex(3, c)]);
}

void RotateRow(Vector4& dst, const Matrix4& m, const Vector4& v) {
  const float x = v.x, y = v.y, z = v.z;  // read first: dst may be v
  const float ox = Dot3(x, At(m, 0, 0), y, At(m, 1, 0), z, At(m, 2, 0));
  const float oy = Dot3(x, At(m, 0, 1), y, At(m, 1, 1), z, At(m, 2, 1));
  const float oz = Dot3(x, At(m, 0, 2), y, At(m, 1, 2), z, At(m, 2, 2));
  dst.x = ox;
  dst.y = oy;
  dst.z = oz;
  SetOne(dst.w);
}

void ScaleRows(Matrix4& dst, float v0, float v1, float v2, const Matrix4& src) {
  const float v[3] = {v0, v1, v2};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c)
      dst.m[MatrixIndex(r, c)] = src.m[MatrixIndex(r, c)] * v[r];
    SetZero(dst.m[MatrixIndex(r, 3)]);
  }
  for (int c = 0; c < 4; ++c)
    CopyWord(dst.m[MatrixIndex(3, c)], src.m[MatrixIndex(3, c)]);
}

void InvertAffine(Matrix4& dst, const Matrix4& src) {
  const float m00 = At(src, 0, 0), m01 = At(src, 0, 1), m02 = At(src, 0, 2);
  const float m10 = At(src, 1, 0), m11 = At(src, 1, 1), m12 = At(src, 1, 2);
  const float m20 = At(src, 2, 0), m21 = At(src, 2, 1), m22 = At(src, 2, 2);
  // The cofactors, transposed: each the second product rounded, then a fused multiply-subtract.
  const float d00 = Fmsub(m11, m22, m12 * m21);
  const float d01 = Fmsub(m21, m02, m22 * m01);
  const float d02 = Fmsub(m01, m12, m02 * m11);
  const float d10 = Fmsub(m20, m12, m22 * m10);
  const float d11 = Fmsub(m00, m22, m02 * m20);
  const float d12 = Fmsub(m10, m02, m12 * m00);
  const float d20 = Fmsub(m21, m10, m11 * m20);
  const float d21 = Fmsub(m20, m01, m21 * m00);
  const float d22 = Fmsub(m11, m00, m10 * m01);
  const float det = Dot3(m00, d00, m01, d10, m02, d20);
  const float inv = *image::kOne / det;  // no test for a zero determinant
  const float d[9] = {d00, d01, d02, d10, d11, d12, d20, d21, d22};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c)
      dst.m[MatrixIndex(r, c)] = d[3 * r + c] * inv;
    SetZero(dst.m[MatrixIndex(r, 3)]);
  }
  if (!(src.m[MatrixIndex(3, 3)] == *image::kOne)) RaiseAssertion();
  for (int c = 0; c < 3; ++c)
    NegateWord(dst.m[MatrixIndex(3, c)], src.m[MatrixIndex(3, c)]);
  SetOne(dst.m[MatrixIndex(3, 3)]);
  RotateRow(Row(dst, 3), dst, Row(dst, 3));
}

QuaternionValue QuaternionOfMatrix(const Matrix4& m) {
  const float m00 = At(m, 0, 0), m01 = At(m, 0, 1), m02 = At(m, 0, 2);
  const float m10 = At(m, 1, 0), m11 = At(m, 1, 1), m12 = At(m, 1, 2);
  const float m20 = At(m, 2, 0), m21 = At(m, 2, 1), m22 = At(m, 2, 2);
  const float one = *image::kOne;
  const float k = kQuaternionHalf;
  QuaternionValue q;
  const float trace = (m00 + m11) + m22;
  if (trace > *image::kZero) {
    const auto s = static_cast<float>(vdk::ppc::SquareRootSingle(trace + one));
    const float f = k / s;
    q.w = k * s;
    q.x = (m21 - m12) * f;
    q.y = (m02 - m20) * f;
    q.z = (m10 - m01) * f;
    return q;
  }
  // The largest diagonal element; only a strictly greater one wins, and the case is the first
  // diagonal element equal to it (so a NaN at m00 ends in the last case).
  float largest = m00;
  if (m11 > largest) largest = m11;
  if (m22 > largest) largest = m22;
  if (largest == m00) {
    const auto s = static_cast<float>(vdk::ppc::SquareRootSingle((one + m00) - (m11 + m22)));
    const float f = k / s;
    q.x = k * s;
    q.y = (m01 + m10) * f;
    q.z = (m02 + m20) * f;
    q.w = (m21 - m12) * f;
  } else if (largest == m11) {
    const auto s = static_cast<float>(vdk::ppc::SquareRootSingle((one + m11) - (m22 + m00)));
    const float f = k / s;
    q.y = k * s;
    q.z = (m12 + m21) * f;
    q.x = (m01 + m10) * f;
    q.w = (m02 - m20) * f;
  } else {
    const auto s = static_cast<float>(vdk::ppc::SquareRootSingle((one + m22) - (m00 + m11)));
    const float f = k / s;
    q.z = k * s;
    q.x = (m02 + m20) * f;
    q.y = (m12 + m21) * f;
    q.w = (m10 - m01) * f;
  }
  return q;
}

}  // namespace detail

void NegateTranslationRow(Vector4Ptr dst, Vector4Ptr src) {
  vdk::guest::Enter<"NegateTranslationRow">();
  detail::NegateRow(*dst, *src);
}

void TransposeRotation(Matrix4Ptr dst, Matrix4Ptr src) {
  vdk::guest::Enter<"TransposeRotation">();
  detail::Transpose(*dst, *src);
}

void RotateTranslationRow(Vector4Ptr dst, Matrix4Ptr m, Vector4Ptr v) {
  vdk::guest::Enter<"RotateTranslationRow">();
  detail::RotateRow(*dst, *m, *v);
}

void ScaleMatrixRows(Matrix4Ptr dst, Vector3Ptr v, Matrix4Ptr src) {
  vdk::guest::Enter<"ScaleMatrixRows">();
  detail::ScaleRows(*dst, v->x, v->y, v->z, *src);
}

void InvertAffineMatrix(Matrix4Ptr dst, Matrix4Ptr src) {
  vdk::guest::Enter<"InvertAffineMatrix">();
  detail::InvertAffine(*dst, *src);
}

QuaternionValue MatrixQuaternion(Matrix4Ptr m) {
  return detail::QuaternionOfMatrix(*m);
}

void QuaternionFromMatrix(Matrix4Ptr m, vdk::GuestPtr<vdk::be_f32> x, vdk::GuestPtr<vdk::be_f32> y,
                          vdk::GuestPtr<vdk::be_f32> z, vdk::GuestPtr<vdk::be_f32> w) {
  vdk::guest::Enter<"QuaternionFromMatrix">();
  const QuaternionValue q = detail::QuaternionOfMatrix(*m);
  *x = q.x;
  *y = q.y;
  *z = q.z;
  *w = q.w;
}

}  // namespace tavo::engine::transform

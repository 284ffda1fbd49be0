// The matrix routines the inversions are built from: the negated translation row, the transposed
// rotation part, a row through the rotation part, scaled rows, the general affine inverse and the
// quaternion of a rotation matrix.
#include "engine/transform/transform_internal.h"

namespace tavo::engine::transform {

namespace detail {

HostMatrix AffineInverse(const HostMatrix& src) {
  const float* m = src.m;
  const float m00 = m[0], m01 = m[1], m02 = m[2];
  const float m10 = m[4], m11 = m[5], m12 = m[6];
  const float m20 = m[8], m21 = m[9], m22 = m[10];
  // The cofactors, transposed: each the second product rounded, then a fused multiply-subtract.
  const float d[9] = {
      Fmsub(m11, m22, m12 * m21), Fmsub(m21, m02, m22 * m01), Fmsub(m01, m12, m02 * m11),
      Fmsub(m20, m12, m22 * m10), Fmsub(m00, m22, m02 * m20), Fmsub(m10, m02, m12 * m00),
      Fmsub(m21, m10, m11 * m20), Fmsub(m20, m01, m21 * m00), Fmsub(m11, m00, m10 * m01),
  };
  const float det = Dot3(m00, d[0], m01, d[3], m02, d[6]);
  const float one = *image::kOne;
  const float zero = *image::kZero;
  const float inv = one / det;  // no test for a zero determinant
  HostMatrix dst;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c)
      dst.m[MatrixIndex(r, c)] = d[3 * r + c] * inv;
    dst.m[MatrixIndex(r, 3)] = zero;
  }
  if (!(m[15] == one)) RaiseAssertion();
  const HostRow negated{{-m[12], -m[13], -m[14], one}};
  const HostRow t = Rotated(dst, negated, one);
  for (int c = 0; c < 4; ++c)
    dst.m[MatrixIndex(3, c)] = t.v[c];
  return dst;
}

QuaternionValue QuaternionOf(const HostMatrix& h) {
  const float* m = h.m;
  const float m00 = m[0], m01 = m[1], m02 = m[2];
  const float m10 = m[4], m11 = m[5], m12 = m[6];
  const float m20 = m[8], m21 = m[9], m22 = m[10];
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
  detail::StoreRow(*dst, detail::NegatedTranslation(detail::LoadRow(*src), *image::kOne));
}

void TransposeRotation(Matrix4Ptr dst, Matrix4Ptr src) {
  vdk::guest::Enter<"TransposeRotation">();
  // In place only the 3x3 part changes: the rest is stored back as it was.
  detail::StoreMatrix(*dst, detail::Transposed(detail::LoadMatrix(*src)));
}

void RotateTranslationRow(Vector4Ptr dst, Matrix4Ptr m, Vector4Ptr v) {
  vdk::guest::Enter<"RotateTranslationRow">();
  detail::StoreRow(*dst,
                   detail::Rotated(detail::LoadMatrix(*m), detail::LoadRow(*v), *image::kOne));
}

void ScaleMatrixRows(Matrix4Ptr dst, Vector3Ptr v, Matrix4Ptr src) {
  vdk::guest::Enter<"ScaleMatrixRows">();
  detail::StoreMatrix(
      *dst, detail::ScaledRows(detail::LoadMatrix(*src), v->x, v->y, v->z, *image::kZero));
}

void InvertAffineMatrix(Matrix4Ptr dst, Matrix4Ptr src) {
  vdk::guest::Enter<"InvertAffineMatrix">();
  detail::StoreMatrix(*dst, detail::AffineInverse(detail::LoadMatrix(*src)));
}

QuaternionValue MatrixQuaternion(Matrix4Ptr m) {
  return detail::QuaternionOf(detail::LoadMatrix(*m));
}

void QuaternionFromMatrix(Matrix4Ptr m, vdk::GuestPtr<vdk::be_f32> x, vdk::GuestPtr<vdk::be_f32> y,
                          vdk::GuestPtr<vdk::be_f32> z, vdk::GuestPtr<vdk::be_f32> w) {
  vdk::guest::Enter<"QuaternionFromMatrix">();
  const QuaternionValue q = detail::QuaternionOf(detail::LoadMatrix(*m));
  *x = q.x;
  *y = q.y;
  *z = q.z;
  *w = q.w;
}

}  // namespace tavo::engine::transform

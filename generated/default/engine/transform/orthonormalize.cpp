// Orthonormalisation of a transform's rotation: the axis repair by cross products, which drops
// the scale, and the power-series repair, which moves a matrix towards its nearest rotation
// without favouring an axis.
#include "engine/transform/transform_constants.h"
#include "engine/transform/transform_ops_api.h"
#include "engine/transform/transform_ops_internal.h"
#include "engine/transform/vector_api.h"

namespace tavo::engine::transform {

namespace {

using detail::Fmadd;
using detail::Fmsub;
using detail::RaiseAssertion;

struct Axis {
  float x, y, z;
};

Axis ReadAxis(const Matrix4& m, int row) {
  return {m.m[MatrixIndex(row, 0)], m.m[MatrixIndex(row, 1)], m.m[MatrixIndex(row, 2)]};
}
void WriteAxis(Matrix4& m, int row, const Axis& a) {
  m.m[MatrixIndex(row, 0)] = a.x;
  m.m[MatrixIndex(row, 1)] = a.y;
  m.m[MatrixIndex(row, 2)] = a.z;
}

// a x b, each component the second product rounded and subtracted from the first in one fused
// multiply-subtract.
Axis Cross(const Axis& a, const Axis& b) {
  return {Fmsub(a.y, b.z, a.z * b.y), Fmsub(a.z, b.x, a.x * b.z), Fmsub(a.x, b.y, a.y * b.x)};
}

// a / |a|: the squared length fused from x*x on, its root's reciprocal rounded once to single.
Axis Normalised(const Axis& a) {
  const float squared = Fmadd(a.z, a.z, Fmadd(a.y, a.y, a.x * a.x));
  const auto reciprocal = static_cast<float>(1.0 / std::sqrt(static_cast<double>(squared)));
  return {a.x * reciprocal, a.y * reciprocal, a.z * reciprocal};
}

// Y := Z x X, X and Y made unit length, Z := X x Y; column 3 of rows 0 to 2 cleared. X keeps its
// direction and the result is right-handed.
void RepairAxes(Matrix4& m) {
  const Axis x = ReadAxis(m, 0);
  WriteAxis(m, 1, Cross(ReadAxis(m, 2), x));
  const Axis unit_x = Normalised(x);
  WriteAxis(m, 0, unit_x);
  const Axis unit_y = Normalised(ReadAxis(m, 1));
  WriteAxis(m, 1, unit_y);
  WriteAxis(m, 2, Cross(unit_x, unit_y));
  for (int row = 0; row < 3; ++row)
    detail::SetZero(m.m[MatrixIndex(row, 3)]);
}

}  // namespace

void OrthonormalizeTransform(vdk::GuestPtr<Transform> transform) {
  vdk::guest::Enter(kOrthonormalizeTransform);
  Transform& t = *transform;
  switch (t.kind) {
    case kKindIdentity:
    case kKindTranslation:
      return;
    case kKindUniformScale:
    case kKindAxisScale:
      t.kind = kKindTranslation;
      ops::WriteIdentityRows(t.matrix);
      detail::SetExtraOnes(t);
      return;
    case kKindRotation:
      RepairAxes(t.matrix);
      return;
    case kKindRotationUniformScale:
    case kKindRotationAxisScale:
      StripTransformScale(transform, transform);
      RepairAxes(t.matrix);
      return;
    case kKindGeneral:
      ops::RebuildFromQuaternion(transform);
      RepairAxes(t.matrix);
      detail::SetExtraOnes(t);
      t.kind = kKindRotation;
      return;
    default:
      RaiseAssertion();
      return;
  }
}
VDK_GUEST_FUNCTION(kOrthonormalizeTransform, OrthonormalizeTransform);

namespace {

// The determinant of the 3x3 part: (m11 m22 m00 + m10 m21 m02 + m01 m20 m12) - (m12 m21 m00 +
// m10 m01 m22 + m02 m20 m11), each bracket a rounded product of the first pair, then the first
// triple's product and two fused multiply-adds.
float Determinant3x3(const Matrix4& m) {
  const auto e = [&m](int row, int column) -> float { return m.m[MatrixIndex(row, column)]; };
  const float positive = Fmadd(e(0, 1) * e(2, 0), e(1, 2),
                               Fmadd(e(1, 0) * e(2, 1), e(0, 2), e(1, 1) * e(2, 2) * e(0, 0)));
  const float negative = Fmadd(e(0, 2) * e(2, 0), e(1, 1),
                               Fmadd(e(1, 0) * e(0, 1), e(2, 2), e(1, 2) * e(2, 1) * e(0, 0)));
  return positive - negative;
}

// Row 3 = (0, 0, 0, 1.0).
void SetBottomRow(Matrix4& m) {
  for (int column = 0; column < 3; ++column)
    detail::SetZero(m.m[MatrixIndex(3, column)]);
  detail::SetOne(m.m[MatrixIndex(3, 3)]);
}

}  // namespace

void OrthonormalizeMatrixBySeries(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix4> m, int32_t n) {
  vdk::guest::Enter<"OrthonormalizeMatrixBySeries">();
  if (n > kSeriesTermLimit) n = kSeriesTermLimit;
  if (detail::WithinTolerance(Determinant3x3(*m) - *image::kOne, detail::Tolerance())) return;

  vdk::guest::StackLocal<Matrix4> product;     // T = m mT
  vdk::guest::StackLocal<Matrix4> identity;    // I
  vdk::guest::StackLocal<Matrix4> difference;  // C = T - I
  vdk::guest::StackLocal<Matrix4> power;       // P = C^k
  vdk::guest::StackLocal<Matrix4> term;        // D = c_k P
  vdk::guest::StackLocal<Matrix4> sum;         // S
  TransposeRotationZeroColumn(product.ptr(), m);
  MultiplyMatricesFull(product.ptr(), product.ptr(), m);
  SetBottomRow(*product);
  SetMatrix4Identity(identity.ptr());
  SubtractMatrices3x3(difference.ptr(), product.ptr(), identity.ptr());
  SetMatrix4Identity(power.ptr());
  SetMatrix4Identity(sum.ptr());
  for (int32_t k = 1; k < n; ++k) {
    MultiplyMatricesFull(power.ptr(), power.ptr(), difference.ptr());
    ScaleMatrixRowsUniform(term.ptr(), power.ptr(), kSeriesCoefficients[k - 1]);
    SetBottomRow(*term);
    if (!IsFiniteMatrix4(term.ptr())) break;  // an overflowing term ends the series
    AddMatrices3x3(sum.ptr(), sum.ptr(), term.ptr());
  }
  MultiplyMatricesFull(out, m, sum.ptr());
  if (!IsFiniteMatrix4(out)) RaiseAssertion();
}

void OrthonormalizeTransformBySeries(vdk::GuestPtr<Transform> transform) {
  vdk::guest::Enter<"OrthonormalizeTransformBySeries">();
  Transform& t = *transform;
  switch (t.kind) {
    case kKindIdentity:
    case kKindTranslation:
      return;
    case kKindUniformScale:
    case kKindAxisScale:
      // Rows 0 to 2 rebuilt from the stored scale.
      for (int i = 0; i < 12; ++i) {
        if (i % 5 == 0) {
          t.matrix.m[i] = t.extra[i / 5];
        } else {
          detail::SetZero(t.matrix.m[i]);
        }
      }
      return;
    case kKindGeneral:
      t.kind = kKindRotationAxisScale;
      [[fallthrough]];
    case kKindRotation:
    case kKindRotationUniformScale:
    case kKindRotationAxisScale:
      OrthonormalizeMatrixBySeries(MatrixOf(transform), MatrixOf(transform), kSeriesTermLimit);
      return;
    default:
      RaiseAssertion();
      return;
  }
}

}  // namespace tavo::engine::transform

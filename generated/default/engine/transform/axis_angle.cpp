// Rotation of a transform by an angle about an axis, in the transform's own frame (the rotation
// acts before what the transform already does).
#include <vdkruntime/crt/math.h>

#include "engine/transform/transform_constants.h"
#include "engine/transform/transform_ops_api.h"
#include "engine/transform/transform_ops_internal.h"

namespace tavo::engine::transform {

namespace {

// R: the rotation matrix of the quaternion (axis * sin h, cos h), h = angle * half-angle factor,
// the quaternion normalised as a whole (the axis need not be unit length).
void AxisAngleRotation(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Vector3> axis, float angle) {
  const float half = angle * *kHalfAngleFactor;
  const float c = vdk::crt::Cosf(half);
  const float s = vdk::crt::Sinf(half);
  const Vector3& a = *axis;
  MatrixFromQuaternion(out, a.x * s, a.y * s, a.z * s, c);
}

// Rows 0 to 2 = R's rows (twelve raw words).
void CopyRotationRows(Matrix4& m, const Matrix4& rotation) {
  for (int i = 0; i < 12; ++i)
    m.m[i] = rotation.m[i];
}
// Rows 0 to 2 = R's rows times the factors, column 3 zero (kinds 3 and 4).
void ScaledRotationRows(Matrix4& m, const Matrix4& rotation, float f0, float f1, float f2) {
  CopyRotationRows(m, rotation);
  ops::ScaleRows(m, f0, f1, f2);
}

// M := R x M (R applied first), by the composition's matrix product.
void RotateMatrix(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Matrix4> rotation) {
  MultiplyMatrices(MatrixOf(transform), MatrixOf(transform), rotation);
}

// Kind 7: the scale taken out, the rotation applied, the scale put back along the same axes.
void RotateAxisScaled(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Matrix4> rotation) {
  vdk::guest::StackLocal<Vector3> scale;
  const Transform& t = *transform;
  scale->x = t.extra[0];
  scale->y = t.extra[1];
  scale->z = t.extra[2];
  StripTransformScale(transform, transform);
  RotateMatrix(transform, rotation);
  ScaleTransform(transform, scale.ptr());
}

// The rotation kept in row 3: row 3 saved around M := R x M.
void RotateKeepingRow3(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Matrix4> rotation) {
  Matrix4& m = transform->matrix;
  vdk::be_f32 saved[4];
  for (int column = 0; column < 4; ++column)
    saved[column] = m.m[MatrixIndex(3, column)];
  RotateMatrix(transform, rotation);
  for (int column = 0; column < 4; ++column)
    m.m[MatrixIndex(3, column)] = saved[column];
}

// The old translation carried through the new 3x3 part; m33 = 1.0.
void CarryTranslation(vdk::GuestPtr<Transform> transform) {
  const Matrix4Ptr matrix = MatrixOf(transform);
  RotateTranslationRow(TranslationRowOf(matrix), matrix, TranslationRowOf(matrix));
}

}  // namespace

void RotateTransformAxisAngle(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> axis,
                              float angle) {
  vdk::guest::Enter(kRotateTransformAxisAngle);
  Transform& t = *transform;
  const uint32_t kind = t.kind;
  if (!IsValidKind(kind)) {
    detail::RaiseAssertion();
    return;
  }
  vdk::guest::StackLocal<Matrix4> rotation;
  switch (kind) {
    case kKindIdentity:
    case kKindTranslation: {
      t.kind = kKindRotation;
      vdk::be_f32 saved[4];
      for (int column = 0; column < 4; ++column)
        saved[column] = t.matrix.m[MatrixIndex(3, column)];
      AxisAngleRotation(MatrixOf(transform), axis, angle);
      for (int column = 0; column < 4; ++column)
        t.matrix.m[MatrixIndex(3, column)] = saved[column];
      return;
    }
    case kKindUniformScale:
      t.kind = kKindRotationUniformScale;
      AxisAngleRotation(rotation.ptr(), axis, angle);
      ScaledRotationRows(t.matrix, *rotation, t.extra[0], t.extra[0], t.extra[0]);
      return;
    case kKindAxisScale:
      t.kind = kKindRotationAxisScale;
      AxisAngleRotation(rotation.ptr(), axis, angle);
      ScaledRotationRows(t.matrix, *rotation, t.extra[0], t.extra[1], t.extra[2]);
      return;
    case kKindRotationAxisScale:
      AxisAngleRotation(rotation.ptr(), axis, angle);
      RotateAxisScaled(transform, rotation.ptr());
      return;
    default:  // kinds 5, 6 and 8: kind and trailing floats (kind 8's quaternion) unchanged
      AxisAngleRotation(rotation.ptr(), axis, angle);
      RotateKeepingRow3(transform, rotation.ptr());
      return;
  }
}
VDK_GUEST_FUNCTION(kRotateTransformAxisAngle, RotateTransformAxisAngle);

void RotateTransformAxisAngleWithTranslation(vdk::GuestPtr<Transform> transform,
                                             vdk::GuestPtr<Vector3> axis, float angle) {
  vdk::guest::Enter(kRotateTransformAxisAngleWithTranslation);
  Transform& t = *transform;
  const uint32_t kind = t.kind;
  if (!IsValidKind(kind)) {
    detail::RaiseAssertion();
    return;
  }
  vdk::guest::StackLocal<Matrix4> rotation;
  switch (kind) {
    case kKindIdentity:
      t.kind = kKindRotation;
      AxisAngleRotation(MatrixOf(transform), axis, angle);
      return;
    case kKindTranslation:
      t.kind = kKindRotation;
      AxisAngleRotation(rotation.ptr(), axis, angle);
      CopyRotationRows(t.matrix, *rotation);
      CarryTranslation(transform);
      return;
    case kKindUniformScale:
      t.kind = kKindRotationUniformScale;
      AxisAngleRotation(rotation.ptr(), axis, angle);
      ScaledRotationRows(t.matrix, *rotation, t.extra[0], t.extra[0], t.extra[0]);
      CarryTranslation(transform);
      return;
    case kKindAxisScale:
      t.kind = kKindRotationAxisScale;
      AxisAngleRotation(rotation.ptr(), axis, angle);
      ScaledRotationRows(t.matrix, *rotation, t.extra[0], t.extra[1], t.extra[2]);
      CarryTranslation(transform);
      return;
    case kKindRotationAxisScale:
      AxisAngleRotation(rotation.ptr(), axis, angle);
      RotateAxisScaled(transform, rotation.ptr());
      return;
    default:  // kinds 5, 6 and 8: the translation turned with the rest
      AxisAngleRotation(rotation.ptr(), axis, angle);
      RotateMatrix(transform, rotation.ptr());
      return;
  }
}
VDK_GUEST_FUNCTION(kRotateTransformAxisAngleWithTranslation,
                   RotateTransformAxisAngleWithTranslation);

}  // namespace tavo::engine::transform

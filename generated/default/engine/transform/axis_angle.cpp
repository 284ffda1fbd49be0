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

// op() with row 3 of the matrix (four raw words) saved around it.
template <typename Operation>
void KeepingRow3(Matrix4& m, Operation op) {
  vdk::be_f32 saved[4];
  for (int column = 0; column < 4; ++column)
    saved[column] = m.m[MatrixIndex(3, column)];
  op();
  for (int column = 0; column < 4; ++column)
    m.m[MatrixIndex(3, column)] = saved[column];
}

// The old translation carried through the new 3x3 part; m33 = 1.0.
void CarryTranslation(vdk::GuestPtr<Transform> transform) {
  const Matrix4Ptr matrix = MatrixOf(transform);
  RotateTranslationRow(TranslationRowOf(matrix), matrix, TranslationRowOf(matrix));
}

}  // namespace

namespace {

// Both rotations. With carry, the translation of kinds 2 to 4 goes through the new rotation and
// scale, kind 1 gets R's row 3 (the origin), and kinds 5, 6 and 8 turn their translation with the
// rest; without, every translation is kept.
void RotateAxisAngle(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> axis, float angle,
                     bool carry) {
  Transform& t = *transform;
  const uint32_t kind = t.kind;
  if (!IsValidKind(kind)) {
    detail::RaiseAssertion();
    return;
  }
  vdk::guest::StackLocal<Matrix4> rotation;
  switch (kind) {
    case kKindIdentity:
    case kKindTranslation:
      t.kind = kKindRotation;
      if (carry && kind == kKindIdentity) {
        AxisAngleRotation(MatrixOf(transform), axis, angle);
      } else if (carry) {
        AxisAngleRotation(rotation.ptr(), axis, angle);
        CopyRotationRows(t.matrix, *rotation);
        CarryTranslation(transform);
      } else {  // R written straight into the matrix around the saved row 3
        KeepingRow3(t.matrix, [&] { AxisAngleRotation(MatrixOf(transform), axis, angle); });
      }
      return;
    case kKindUniformScale:
    case kKindAxisScale:
      // Kinds 6 and 7: the trailing floats already hold the factors the new rows carry.
      t.kind = kind == kKindUniformScale ? kKindRotationUniformScale : kKindRotationAxisScale;
      AxisAngleRotation(rotation.ptr(), axis, angle);
      if (kind == kKindUniformScale) {
        ScaledRotationRows(t.matrix, *rotation, t.extra[0], t.extra[0], t.extra[0]);
      } else {
        ScaledRotationRows(t.matrix, *rotation, t.extra[0], t.extra[1], t.extra[2]);
      }
      if (carry) CarryTranslation(transform);
      return;
    case kKindRotationAxisScale:
      AxisAngleRotation(rotation.ptr(), axis, angle);
      RotateAxisScaled(transform, rotation.ptr());
      return;
    default:  // kinds 5, 6 and 8: kind and trailing floats (kind 8's quaternion) unchanged
      AxisAngleRotation(rotation.ptr(), axis, angle);
      if (carry) {
        RotateMatrix(transform, rotation.ptr());
      } else {
        KeepingRow3(t.matrix, [&] { RotateMatrix(transform, rotation.ptr()); });
      }
      return;
  }
}

}  // namespace

void RotateTransformAxisAngle(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> axis,
                              float angle) {
  vdk::guest::Enter(kRotateTransformAxisAngle);
  RotateAxisAngle(transform, axis, angle, false);
}
VDK_GUEST_FUNCTION(kRotateTransformAxisAngle, RotateTransformAxisAngle);

void RotateTransformAxisAngleWithTranslation(vdk::GuestPtr<Transform> transform,
                                             vdk::GuestPtr<Vector3> axis, float angle) {
  vdk::guest::Enter(kRotateTransformAxisAngleWithTranslation);
  RotateAxisAngle(transform, axis, angle, true);
}
VDK_GUEST_FUNCTION(kRotateTransformAxisAngleWithTranslation,
                   RotateTransformAxisAngleWithTranslation);

}  // namespace tavo::engine::transform

// Rotations from angles: a transform set to the rotation about one axis or from three angles,
// a rotation about a fixed axis composed after a transform, and the rotation of a transform
// replaced by or read back as three angles.
#include <vdkruntime/crt/math.h>

#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_constants.h"
#include "engine/transform/transform_ops_api.h"
#include "engine/transform/transform_ops_internal.h"

namespace tavo::engine::transform {

namespace {

using detail::Fmadd;

// Kind 5, the matrix with the given 3x3 part (column 3 zero, row 3 (0, 0, 0, 1)).
void WriteRotation(Transform& t, const float (&rows)[3][3]) {
  t.kind = kKindRotation;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column)
      t.matrix.m[MatrixIndex(row, column)] = rows[row][column];
    detail::SetZero(t.matrix.m[MatrixIndex(row, 3)]);
  }
  for (int column = 0; column < 3; ++column)
    detail::SetZero(t.matrix.m[MatrixIndex(3, column)]);
  detail::SetOne(t.matrix.m[MatrixIndex(3, 3)]);
}

enum class FixedAxis { kX, kY, kZ };

// The rows of the rotation about one axis, with s and c of the angle; -s is s with its sign
// flipped. The Y rotation of the setters turns the other way from the composing one.
void AxisRotationRows(float (&rows)[3][3], FixedAxis axis, float s, float c, bool setter) {
  const float one = *image::kOne, zero = *image::kZero;
  switch (axis) {
    case FixedAxis::kX:
      rows[0][0] = one, rows[0][1] = zero, rows[0][2] = zero;
      rows[1][0] = zero, rows[1][1] = c, rows[1][2] = s;
      rows[2][0] = zero, rows[2][1] = -s, rows[2][2] = c;
      return;
    case FixedAxis::kY: {
      const float sy = setter ? -s : s;
      rows[0][0] = c, rows[0][1] = zero, rows[0][2] = sy;
      rows[1][0] = zero, rows[1][1] = one, rows[1][2] = zero;
      rows[2][0] = -sy, rows[2][1] = zero, rows[2][2] = c;
      return;
    }
    case FixedAxis::kZ:
      rows[0][0] = c, rows[0][1] = s, rows[0][2] = zero;
      rows[1][0] = -s, rows[1][1] = c, rows[1][2] = zero;
      rows[2][0] = zero, rows[2][1] = zero, rows[2][2] = one;
      return;
  }
}

void SetToAxisRotation(vdk::GuestPtr<Transform> transform, FixedAxis axis, float angle) {
  const float s = vdk::crt::Sinf(angle);
  const float c = vdk::crt::Cosf(angle);
  float rows[3][3];
  AxisRotationRows(rows, axis, s, c, true);
  Transform& t = *transform;
  WriteRotation(t, rows);
  detail::SetExtraOnes(t);
}

// transform := the rotation about the fixed axis after transform: the rotation's axes made on a
// temporary identity, which becomes kind 5, then composed as the outer operand.
void RotateAboutFixedAxis(vdk::GuestPtr<Transform> transform, FixedAxis axis, float angle) {
  const float s = vdk::crt::Sinf(angle);
  const float c = vdk::crt::Cosf(angle);
  vdk::guest::StackLocal<Transform> rotation;
  vdk::guest::StackLocal<Vector3> x, y, z;
  SetTransformIdentity(rotation.ptr());
  GetTransformAxes(rotation.ptr(), x.ptr(), y.ptr(), z.ptr());
  switch (axis) {
    case FixedAxis::kX:
      y->y = c, y->z = s, z->y = -s, z->z = c;
      break;
    case FixedAxis::kY:
      x->x = c, x->z = s, z->x = -s, z->z = c;
      break;
    case FixedAxis::kZ:
      x->x = c, x->y = s, y->x = -s, y->y = c;
      break;
  }
  SetTransformAxes(rotation.ptr(), x.ptr(), y.ptr(), z.ptr());
  MultiplyTransforms(transform, rotation.ptr(), transform);
}

}  // namespace

void SetTransformToRotationX(vdk::GuestPtr<Transform> transform, float angle) {
  vdk::guest::Enter<"SetTransformToRotationX">();
  SetToAxisRotation(transform, FixedAxis::kX, angle);
}

void SetTransformToRotationY(vdk::GuestPtr<Transform> transform, float angle) {
  vdk::guest::Enter<"SetTransformToRotationY">();
  SetToAxisRotation(transform, FixedAxis::kY, angle);
}

void SetTransformToRotationZ(vdk::GuestPtr<Transform> transform, float angle) {
  vdk::guest::Enter<"SetTransformToRotationZ">();
  SetToAxisRotation(transform, FixedAxis::kZ, angle);
}

void SetTransformToRotationXYZ(vdk::GuestPtr<Transform> transform, float angle_x, float angle_y,
                               float angle_z) {
  vdk::guest::Enter<"SetTransformToRotationXYZ">();
  const float s1 = vdk::crt::Sinf(angle_x), c1 = vdk::crt::Cosf(angle_x);
  const float s2 = vdk::crt::Sinf(angle_y), c2 = vdk::crt::Cosf(angle_y);
  const float s3 = vdk::crt::Sinf(angle_z), c3 = vdk::crt::Cosf(angle_z);
  const float s1s2 = s1 * s2;
  const float c1s2 = c1 * s2;
  // Each sum: the first product rounded, the second (a rounded product times a factor) fused.
  const float rows[3][3] = {
      {c2 * c3, Fmadd(s1s2, c3, c1 * s3), Fmadd(-c1s2, c3, s1 * s3)},
      {-(c2 * s3), Fmadd(-s1s2, s3, c1 * c3), Fmadd(c1s2, s3, s1 * c3)},
      {s2, -(s1 * c2), c1 * c2},
  };
  WriteRotation(*transform, rows);
}

void RotateTransformX(vdk::GuestPtr<Transform> transform, float angle) {
  vdk::guest::Enter(kRotateTransformX);
  RotateAboutFixedAxis(transform, FixedAxis::kX, angle);
}
VDK_GUEST_FUNCTION(kRotateTransformX, RotateTransformX);

void RotateTransformY(vdk::GuestPtr<Transform> transform, float angle) {
  vdk::guest::Enter(kRotateTransformY);
  RotateAboutFixedAxis(transform, FixedAxis::kY, angle);
}
VDK_GUEST_FUNCTION(kRotateTransformY, RotateTransformY);

void RotateTransformZ(vdk::GuestPtr<Transform> transform, float angle) {
  vdk::guest::Enter<"RotateTransformZ">();
  RotateAboutFixedAxis(transform, FixedAxis::kZ, angle);
}

void SetTransformAngles(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<vdk::be_f32> angles) {
  vdk::guest::Enter<"SetTransformAngles">();
  vdk::guest::StackLocal<Transform> rotation;
  vdk::guest::StackLocal<Vector3> x, y, z;
  SetTransformIdentity(rotation.ptr());
  RotateTransformX(rotation.ptr(), angles[0] * kAngleUnitToRadians);
  RotateTransformY(rotation.ptr(), angles[1] * kAngleUnitToRadians);
  RotateTransformZ(rotation.ptr(), angles[2] * kAngleUnitToRadians);
  GetTransformAxes(rotation.ptr(), x.ptr(), y.ptr(), z.ptr());
  SetTransformAxes(transform, x.ptr(), y.ptr(), z.ptr());
}

namespace {

// The arc sine of a ratio, rounded to single. A ratio past +-1 (which the ratios of unit axes
// reach only by rounding) is taken as +-1, where the arc sine would give its error value; a NaN
// goes through unchanged.
float ArcSine(float ratio) {
  const float one = *image::kOne;
  if (ratio > one) ratio = one;
  if (ratio < -one) ratio = -one;
  return static_cast<float>(vdk::crt::Asin(ratio));
}

// An angle reflected to the other half circle: H - a when a >= 0, else N - a.
float Reflect(float a) {
  return a >= *image::kZero ? kHalfTurn - a : kNegativeHalfTurn - a;
}
// An angle moved by half a turn towards zero: a - H when a >= 0, else a + H.
float Wrap(float a) {
  return a >= *image::kZero ? a - kHalfTurn : a + kHalfTurn;
}

}  // namespace

void GetTransformAngles(vdk::GuestPtr<vdk::be_f32> out, vdk::GuestPtr<Transform> transform) {
  vdk::guest::Enter<"GetTransformAngles">();
  vdk::guest::StackLocal<Vector3> x_axis, y_axis, z_axis;
  GetTransformAxes(transform, x_axis.ptr(), y_axis.ptr(), z_axis.ptr());
  if (!IsValidKind(transform->kind)) return;  // no axes: the assertion was raised, out unwritten
  const Vector3& x = *x_axis;
  const Vector3& y = *y_axis;
  const float zz = z_axis->z;
  const float zero = *image::kZero;
  float a0, a1, a2;
  const float tol = detail::Tolerance();
  if (detail::WithinTolerance(x.x, tol) && detail::WithinTolerance(x.y, tol)) {
    a0 = zero;
    a2 = -ArcSine(y.x);
    a1 = kPoleAngle;
  } else {
    const float xx = x.x, xy = x.y;
    const float length = std::sqrt(Fmadd(xy, xy, xx * xx));
    const float reciprocal = *image::kOne / length;
    a0 = ArcSine(y.z * reciprocal);
    a2 = ArcSine(xy * reciprocal);
    a1 = ArcSine(x.z);
  }
  if (zz < zero) a0 = Reflect(a0);
  if (x.x < zero) {
    a2 = Reflect(a2);
    if (zz < zero) {
      a1 = Reflect(a1);
      a0 = Wrap(a0);
      a2 = Wrap(a2);
    }
  }
  out[0] = a0 * kRadiansToAngleUnit;
  out[1] = a1 * kRadiansToAngleUnit;
  out[2] = a2 * kRadiansToAngleUnit;
}

}  // namespace tavo::engine::transform

// Transforms from quaternions: the rotation matrix of a unit quaternion, rotation transforms from
// a quaternion (as unit length or normalised), a scale along the axes of an orientation, and the
// product with a transposed 3x3 part it uses; with the library's rebuilding of a general
// transform's rotation from its quaternion.
#include "engine/transform/transform_ops_api.h"
#include "engine/transform/transform_ops_internal.h"

namespace tavo::engine::transform {

namespace ops {

void QuaternionRotation(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Transform> transform) {
  const Transform& t = *transform;
  MatrixFromQuaternion(out, t.extra[0], t.extra[1], t.extra[2], t.extra[3]);
}

void RebuildFromQuaternion(vdk::GuestPtr<Transform> transform) {
  vdk::guest::StackLocal<Matrix4> rotation;
  QuaternionRotation(rotation.ptr(), transform);
  const Matrix4& m = transform->matrix;
  for (int column = 0; column < 4; ++column)
    rotation->m[MatrixIndex(3, column)] = m.m[MatrixIndex(3, column)];
  CopyMatrix4(MatrixOf(transform), rotation.ptr());
}

}  // namespace ops

void MatrixFromUnitQuaternion(vdk::GuestPtr<Matrix4> out, float x, float y, float z, float w) {
  vdk::guest::Enter<"MatrixFromUnitQuaternion">();
  detail::RotationOfUnitQuaternion(*out, x, y, z, w);
}

namespace {

// Kind 5 and trailing floats 1.0, then the matrix of the quaternion read after them.
void SetRotationAfterExtras(vdk::GuestPtr<Transform> transform,
                            vdk::GuestPtr<Quaternion> quaternion, bool normalise) {
  Transform& t = *transform;
  t.kind = kKindRotation;
  detail::SetExtraOnes(t);
  const Quaternion& q = *quaternion;
  if (normalise) {
    MatrixFromQuaternion(MatrixOf(transform), q.x, q.y, q.z, q.w);
  } else {
    MatrixFromUnitQuaternion(MatrixOf(transform), q.x, q.y, q.z, q.w);
  }
}

}  // namespace

void SetTransformFromUnitQuaternion(vdk::GuestPtr<Transform> transform,
                                    vdk::GuestPtr<Quaternion> quaternion) {
  vdk::guest::Enter<"SetTransformFromUnitQuaternion">();
  SetRotationAfterExtras(transform, quaternion, false);
}

void SetTransformFromQuaternionB(vdk::GuestPtr<Transform> transform,
                                 vdk::GuestPtr<Quaternion> quaternion) {
  vdk::guest::Enter<"SetTransformFromQuaternionB">();
  SetRotationAfterExtras(transform, quaternion, true);
}

void SetTransformFromQuaternion(vdk::GuestPtr<Transform> transform,
                                vdk::GuestPtr<Quaternion> quaternion) {
  vdk::guest::Enter<"SetTransformFromQuaternion">();
  transform->kind = kKindRotation;
  const Quaternion& q = *quaternion;
  const float x = q.x, y = q.y, z = q.z, w = q.w;  // read before the matrix and trailing floats
  MatrixFromQuaternion(MatrixOf(transform), x, y, z, w);
  detail::SetExtraOnes(*transform);
}

void MultiplyByTransposed3x3(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix4> a,
                             vdk::GuestPtr<Matrix4> b) {
  vdk::guest::Enter<"MultiplyByTransposed3x3">();
  Matrix4& o = *out;
  const Matrix4& ma = *a;
  const Matrix4& mb = *b;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      o.m[MatrixIndex(row, column)] = detail::Dot3(
          mb.m[MatrixIndex(row, 0)], ma.m[MatrixIndex(column, 0)], mb.m[MatrixIndex(row, 1)],
          ma.m[MatrixIndex(column, 1)], mb.m[MatrixIndex(row, 2)], ma.m[MatrixIndex(column, 2)]);
    }
    detail::SetZero(o.m[MatrixIndex(row, 3)]);
  }
  detail::SetOne(o.m[MatrixIndex(3, 3)]);
}

void SetTransformFromOrientedScale(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> scale,
                                   vdk::GuestPtr<Quaternion> orientation) {
  vdk::guest::Enter<"SetTransformFromOrientedScale">();
  const float s[3] = {scale->x, scale->y, scale->z};
  vdk::guest::StackLocal<Matrix4> rotation;
  vdk::guest::StackLocal<Matrix4> scaled;
  {
    const Quaternion& q = *orientation;
    MatrixFromQuaternion(rotation.ptr(), q.x, q.y, q.z, q.w);
  }
  // Column j of the rotation's rows times s[j]; column 3 of rows 0 to 2 zero.
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      scaled->m[MatrixIndex(row, column)] = rotation->m[MatrixIndex(row, column)] * s[column];
    }
    detail::SetZero(scaled->m[MatrixIndex(row, 3)]);
  }
  const Matrix4Ptr matrix = MatrixOf(transform);
  MultiplyByTransposed3x3(matrix, scaled.ptr(), rotation.ptr());
  Matrix4& m = *matrix;
  for (int column = 0; column < 3; ++column)
    detail::SetZero(m.m[MatrixIndex(3, column)]);
  detail::SetOne(m.m[MatrixIndex(3, 3)]);
  Transform& t = *transform;
  t.kind = kKindGeneral;
  const Quaternion& q = *orientation;
  t.extra[0] = q.x;
  t.extra[1] = q.y;
  t.extra[2] = q.z;
  t.extra[3] = q.w;
}

}  // namespace tavo::engine::transform

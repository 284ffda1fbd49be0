// The axes of a transform: reading the three unit axes or one of them, replacing all three or
// the Z axis alone, and removing the rotation.
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_constants.h"
#include "engine/transform/transform_ops_internal.h"

namespace tavo::engine::transform {

namespace {

using detail::RaiseAssertion;

vdk::be_f32& At(Matrix4& m, int row, int column) {
  return m.m[MatrixIndex(row, column)];
}

// Row `row` of m (first three elements) as raw words.
void CopyRow(Vector3& out, const Matrix4& m, int row) {
  out.x = m.m[MatrixIndex(row, 0)];
  out.y = m.m[MatrixIndex(row, 1)];
  out.z = m.m[MatrixIndex(row, 2)];
}

// Axis `axis` of a transform of kind 1 to 7 (its row with the scale divided out).
void WriteAxis(Vector3& out, const Transform& t, int axis) {
  switch (t.kind) {
    case kKindIdentity:
    case kKindTranslation:
    case kKindUniformScale:
    case kKindAxisScale:
      ops::WriteUnitAxis(out, axis);
      return;
    case kKindRotation:
      CopyRow(out, t.matrix, axis);
      return;
    default: {  // kinds 6 and 7: the reciprocal of the axis's scale float, rounded, times the row
      const float scale = t.extra[axis];
      const float one = *image::kOne;
      out.x = t.matrix.m[MatrixIndex(axis, 0)] * (one / scale);
      out.y = t.matrix.m[MatrixIndex(axis, 1)] * (one / scale);
      out.z = t.matrix.m[MatrixIndex(axis, 2)] * (one / scale);
      return;
    }
  }
}

// One axis getter: kind 8 decodes the quaternion when decode_general is set, else reports error 5
// and gives the unit axis.
void GetAxis(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> out, int axis,
             bool decode_general) {
  const uint32_t kind = transform->kind;
  if (!IsValidKind(kind)) {
    RaiseAssertion();
    return;
  }
  if (kind != kKindGeneral) {
    WriteAxis(*out, *transform, axis);
    return;
  }
  if (!decode_general) {
    ReportUnsupportedGeneralKind();
    ops::WriteUnitAxis(*out, axis);
    return;
  }
  vdk::guest::StackLocal<Matrix4> rotation;
  ops::QuaternionRotation(rotation.ptr(), transform);
  CopyRow(*out, *rotation, axis);
}

}  // namespace

void GetTransformAxes(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> x,
                      vdk::GuestPtr<Vector3> y, vdk::GuestPtr<Vector3> z) {
  vdk::guest::Enter(kGetTransformAxes);
  const uint32_t kind = transform->kind;
  if (!IsValidKind(kind)) {
    RaiseAssertion();
    return;
  }
  const vdk::GuestPtr<Vector3> outs[3] = {x, y, z};
  if (kind != kKindGeneral) {
    for (int axis = 0; axis < 3; ++axis)
      WriteAxis(*outs[axis], *transform, axis);
    return;
  }
  vdk::guest::StackLocal<Matrix4> rotation;
  ops::QuaternionRotation(rotation.ptr(), transform);
  for (int axis = 0; axis < 3; ++axis)
    CopyRow(*outs[axis], *rotation, axis);
}
VDK_GUEST_FUNCTION(kGetTransformAxes, GetTransformAxes);

void GetTransformAxisX(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> out) {
  vdk::guest::Enter(kGetTransformAxisX);
  GetAxis(transform, out, 0, false);
}
VDK_GUEST_FUNCTION(kGetTransformAxisX, GetTransformAxisX);

void GetTransformAxisY(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> out) {
  vdk::guest::Enter(kGetTransformAxisY);
  GetAxis(transform, out, 1, true);
}
VDK_GUEST_FUNCTION(kGetTransformAxisY, GetTransformAxisY);

void GetTransformAxisZ(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> out) {
  vdk::guest::Enter(kGetTransformAxisZ);
  GetAxis(transform, out, 2, false);
}
VDK_GUEST_FUNCTION(kGetTransformAxisZ, GetTransformAxisZ);

namespace {

// Row `row` (first three elements) = the axis's raw words.
void WriteRawRow(Matrix4& m, int row, const Vector3& axis) {
  At(m, row, 0) = axis.x;
  At(m, row, 1) = axis.y;
  At(m, row, 2) = axis.z;
}

// Row `row` = axis x factor (first three elements).
void WriteScaledRow(Matrix4& m, int row, const Vector3& axis, float factor) {
  At(m, row, 0) = axis.x * factor;
  At(m, row, 1) = axis.y * factor;
  At(m, row, 2) = axis.z * factor;
}

}  // namespace

void SetTransformAxes(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> x,
                      vdk::GuestPtr<Vector3> y, vdk::GuestPtr<Vector3> z) {
  vdk::guest::Enter(kSetTransformAxes);
  Transform& t = *transform;
  const Vector3* axes[3] = {&*x, &*y, &*z};
  switch (t.kind) {
    case kKindIdentity:
    case kKindTranslation:
    case kKindRotation:
      t.kind = kKindRotation;
      for (int row = 0; row < 3; ++row) {
        WriteRawRow(t.matrix, row, *axes[row]);
        detail::SetZero(At(t.matrix, row, 3));
      }
      return;
    case kKindUniformScale:
    case kKindRotationUniformScale:
      t.kind = kKindRotationUniformScale;
      for (int row = 0; row < 3; ++row)
        WriteScaledRow(t.matrix, row, *axes[row], t.extra[0]);
      return;
    case kKindAxisScale:
    case kKindRotationAxisScale:
      t.kind = kKindRotationAxisScale;
      for (int row = 0; row < 3; ++row)
        WriteScaledRow(t.matrix, row, *axes[row], t.extra[row]);
      return;
    case kKindGeneral:
      // Rebuilt as kind 7 whose scale is the old rows' lengths, each taken before its row changes.
      t.kind = kKindRotationAxisScale;
      for (int row = 0; row < 3; ++row) {
        t.extra[row] = ops::RowLength(t.matrix, row);
        WriteScaledRow(t.matrix, row, *axes[row], t.extra[row]);
      }
      return;
    default:
      RaiseAssertion();
      return;
  }
}
VDK_GUEST_FUNCTION(kSetTransformAxes, SetTransformAxes);

void SetTransformAxisZ(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> axis) {
  vdk::guest::Enter<"SetTransformAxisZ">();
  Transform& t = *transform;
  const Vector3& a = *axis;
  switch (const uint32_t kind = t.kind) {
    case kKindIdentity:
    case kKindTranslation:
    case kKindUniformScale:
    case kKindAxisScale:
      if (IsZeroWord(a.x) && IsZeroWord(a.y) && a.z == *image::kOne) return;
      WriteRawRow(t.matrix, 2, a);
      t.kind = kind == kKindAxisScale ? kKindRotationAxisScale : kKindRotation;
      return;
    case kKindRotation:
      WriteRawRow(t.matrix, 2, a);
      return;
    case kKindRotationUniformScale:
    case kKindRotationAxisScale:
      // Row 2 of these kinds is the unit Z axis times the Z scale, as SetTransformAxes keeps it.
      WriteScaledRow(t.matrix, 2, a, t.extra[2]);
      return;
    case kKindGeneral:
      ReportUnsupportedGeneralKind();
      return;
    default:
      RaiseAssertion();
      return;
  }
}

void ClearTransformRotation(vdk::GuestPtr<Transform> transform) {
  vdk::guest::Enter<"ClearTransformRotation">();
  Transform& t = *transform;
  switch (t.kind) {
    case kKindIdentity:
    case kKindTranslation:
    case kKindUniformScale:
    case kKindAxisScale:
      return;
    case kKindRotation:
      t.kind = kKindTranslation;
      ops::WriteIdentityRows(t.matrix);
      return;
    case kKindRotationUniformScale:
      t.kind = kKindUniformScale;
      ops::WriteIdentityRows(t.matrix);
      At(t.matrix, 2, 2) = t.extra[0];
      At(t.matrix, 1, 1) = t.extra[0];
      At(t.matrix, 0, 0) = t.extra[0];
      return;
    case kKindRotationAxisScale:
      t.kind = kKindAxisScale;
      ops::WriteIdentityRows(t.matrix);
      At(t.matrix, 1, 1) = t.extra[1];
      At(t.matrix, 0, 0) = t.extra[0];
      At(t.matrix, 2, 2) = t.extra[2];
      return;
    case kKindGeneral:
      ReportUnsupportedGeneralKind();
      ops::WriteIdentityRows(t.matrix);
      return;
    default:
      RaiseAssertion();
      return;
  }
}

}  // namespace tavo::engine::transform

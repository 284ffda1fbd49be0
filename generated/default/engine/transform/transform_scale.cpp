// Scaling a transform: multiplying its scale by one factor or per axis, and replacing it by one
// value or per axis. The scale lies along the transform's own axes (row i by factor i); the
// translation never changes.
#include "engine/transform/transform_ops_api.h"
#include "engine/transform/transform_ops_internal.h"

namespace tavo::engine::transform {

namespace {

using detail::RaiseAssertion;
using detail::WithinTolerance;

// Returns a reference into the matrix, so callers can assign or multiply the element in place.
// Axes 0, 1 and 2 give m[0], m[5] and m[10].
vdk::be_f32& Diagonal(Matrix4& m, int axis) {
  return m.m[MatrixIndex(axis, axis)];
}

// The test is strict and a NaN fails it, so a NaN factor is not skipped but written into the
// record like any other.
bool CountsAsOne(float s) {
  return WithinTolerance(s - *image::kOne, detail::Tolerance());
}
// Only y and z are compared, each against x, so y and z may differ from each other by nearly twice
// the tolerance. Callers then let x stand for all three.
bool AllEqual(const Vector3& v) {
  const float tol = detail::Tolerance();
  return WithinTolerance(v.x - v.y, tol) && WithinTolerance(v.x - v.z, tol);
}

}  // namespace

void ScaleTransformUniform(vdk::GuestPtr<Transform> transform, float s) {
  vdk::guest::Enter<"ScaleTransformUniform">();
  // This return comes before the kind is read, so a factor near one leaves the record untouched
  // and raises no assertion even for an invalid kind.
  if (CountsAsOne(s)) return;
  Transform& t = *transform;
  switch (t.kind) {
    case kKindIdentity:
    case kKindTranslation:
      // Rows 0 to 2 are still the identity here, so the diagonal and the trailing floats can be
      // assigned instead of multiplied.
      t.kind = kKindUniformScale;
      for (int axis = 0; axis < 3; ++axis) {
        Diagonal(t.matrix, axis) = s;
        t.extra[axis] = s;
      }
      detail::SetOne(t.extra[3]);
      return;
    case kKindUniformScale:
    case kKindAxisScale:
      // One factor on all axes keeps the kind: kind 4 with (1, 2, 3) scaled by 2 becomes (2, 4, 6)
      // and is still kind 4.
      for (int axis = 0; axis < 3; ++axis) {
        Diagonal(t.matrix, axis) *= s;
        t.extra[axis] *= s;
      }
      return;
    case kKindRotation:
      // Only the kind changes before the fall-through. The shared code multiplies the trailing
      // floats, which relies on a kind 5 record holding 1.0 in them, so that 1.0 * s leaves s.
      t.kind = kKindRotationUniformScale;
      [[fallthrough]];
    case kKindRotationUniformScale:
    case kKindRotationAxisScale:
      for (int axis = 0; axis < 3; ++axis)
        t.extra[axis] *= s;
      ops::ScaleRows(t.matrix, s, s, s);
      return;
    case kKindGeneral:
      // The trailing floats of kind 8 are read as a quaternion, not as a scale, so only the rows
      // are multiplied.
      ops::ScaleRows(t.matrix, s, s, s);
      return;
    default:
      RaiseAssertion();
      return;
  }
}

void ScaleTransform(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> scale) {
  vdk::guest::Enter(kScaleTransform);
  const Vector3& v = *scale;
  // Nearly equal factors take the uniform path with x alone, so (2, 2, 2) turns an identity into
  // kind 3, not kind 4.
  if (AllEqual(v)) {
    ScaleTransformUniform(transform, v.x);
    return;
  }
  Transform& t = *transform;
  const float f[3] = {v.x, v.y, v.z};
  switch (t.kind) {
    case kKindIdentity:
    case kKindTranslation:
      t.kind = kKindAxisScale;
      Diagonal(t.matrix, 0) = v.x;
      Diagonal(t.matrix, 1) = v.y;
      Diagonal(t.matrix, 2) = v.z;
      t.extra[0] = v.x;
      t.extra[1] = v.y;
      t.extra[2] = v.z;
      return;
    case kKindUniformScale:
    case kKindAxisScale:
      // The kind becomes 4 without looking at the product: (1, 2, 4) scaled by (4, 2, 1) gives (4,
      // 4, 4) and is still marked per-axis.
      t.kind = kKindAxisScale;
      for (int axis = 0; axis < 3; ++axis) {
        Diagonal(t.matrix, axis) *= f[axis];
        t.extra[axis] *= f[axis];
      }
      return;
    case kKindRotation:
    case kKindRotationUniformScale:
      t.kind = kKindRotationAxisScale;
      [[fallthrough]];
    case kKindRotationAxisScale:
      for (int axis = 0; axis < 3; ++axis)
        t.extra[axis] *= f[axis];
      ops::ScaleRows(t.matrix, f[0], f[1], f[2]);
      return;
    case kKindGeneral:
      ops::ScaleRows(t.matrix, f[0], f[1], f[2]);
      return;
    default:
      RaiseAssertion();
      return;
  }
}

VDK_GUEST_FUNCTION(kScaleTransform, ScaleTransform);

namespace {

// Replaces the scale by f (already known not to be uniform-and-one where that matters): the kind
// becomes `no_rotation_kind` (3 or 4) or `rotation_kind` (6 or 7), the first three trailing
// floats f; false for an invalid kind (after the assertion), the record unchanged.
bool ReplaceScale(vdk::GuestPtr<Transform> transform, const float (&f)[3],
                  uint32_t no_rotation_kind, uint32_t rotation_kind) {
  Transform& t = *transform;
  switch (t.kind) {
    case kKindIdentity:
    case kKindTranslation:
    case kKindUniformScale:
    case kKindAxisScale:
      t.kind = no_rotation_kind;
      for (int axis = 0; axis < 3; ++axis)
        Diagonal(t.matrix, axis) = f[axis];
      break;
    case kKindRotation:
      t.kind = rotation_kind;
      // The rows of kind 5 have unit length, so multiplying row i by f[i] gives it exactly the new
      // scale.
      ops::ScaleRows(t.matrix, f[0], f[1], f[2]);
      break;
    case kKindRotationUniformScale:
    case kKindRotationAxisScale: {
      // Each ratio to the old factor rounded once.
      const float r0 = f[0] / t.extra[0], r1 = f[1] / t.extra[1], r2 = f[2] / t.extra[2];
      t.kind = rotation_kind;
      // The rows already carry the old scale, so they are multiplied by new over old: from 2 to 6
      // the ratio is 3, and a row of length 2 becomes 6. The old factors must be nonzero and must
      // be read before the loop below overwrites them.
      ops::ScaleRows(t.matrix, r0, r1, r2);
      break;
    }
    case kKindGeneral:
      // The rebuild has to come first, while the trailing floats still hold the quaternion; the
      // loop at the end replaces three of them with the factors. The transform leaves kind 8 here.
      ops::RebuildFromQuaternion(transform);
      t.kind = rotation_kind;
      ops::ScaleRows(t.matrix, f[0], f[1], f[2]);
      break;
    default:
      RaiseAssertion();
      return false;
  }
  for (int axis = 0; axis < 3; ++axis)
    t.extra[axis] = f[axis];
  return true;
}

}  // namespace

void SetTransformScaleUniform(vdk::GuestPtr<Transform> transform, float s) {
  vdk::guest::Enter<"SetTransformScaleUniform">();
  // A factor near one removes the scale in place instead of storing it, so this path does not
  // assign kind 3 or 6.
  if (CountsAsOne(s)) {
    StripTransformScale(transform, transform);
    return;
  }
  if (ReplaceScale(transform, {s, s, s}, kKindUniformScale, kKindRotationUniformScale)) {
    // Written only after success, which keeps a record of invalid kind unchanged.
    detail::SetOne(transform->extra[3]);
  }
}

void SetTransformScale(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> scale) {
  vdk::guest::Enter(kSetTransformScale);
  const Vector3& v = *scale;
  if (AllEqual(v)) {
    SetTransformScaleUniform(transform, v.x);
    return;
  }
  ReplaceScale(transform, {v.x, v.y, v.z}, kKindAxisScale, kKindRotationAxisScale);
}
VDK_GUEST_FUNCTION(kSetTransformScale, SetTransformScale);

}  // namespace tavo::engine::transform

// Replacing the rotation of a transform, keeping its scale and translation.
#include "engine/transform/transform_internal.h"

namespace tavo::engine::transform {

namespace detail {

namespace {

// Kind 8: the current matrix followed by the inverse of the rotation its quaternion holds leaves
// the non-rotation part, which is then followed by the new rotation; the quaternion of the new
// rotation goes into the trailing floats. The translation row takes part in both products.
void ReplaceGeneralRotation(Transform& t, const Matrix4& rotation) {
  Matrix4 inverse;
  RotationOfQuaternion(inverse, t.extra[0], t.extra[1], t.extra[2], t.extra[3]);
  StoreMatrix(inverse, Transposed(LoadMatrix(inverse)));
  Multiply(t.matrix, inverse, t.matrix);
  Multiply(t.matrix, rotation, t.matrix);
  const QuaternionValue q = QuaternionOf(LoadMatrix(rotation));
  t.extra[0] = q.x;
  t.extra[1] = q.y;
  t.extra[2] = q.z;
  t.extra[3] = q.w;
}

// The new kind for kinds 1 to 7 (5, 6 or 7), 8 for kind 8, 0 for an invalid kind.
uint32_t RotatedKind(uint32_t kind) {
  switch (kind) {
    case kKindIdentity:
    case kKindTranslation:
    case kKindRotation:
      return kKindRotation;
    case kKindUniformScale:
    case kKindRotationUniformScale:
      return kKindRotationUniformScale;
    case kKindAxisScale:
    case kKindRotationAxisScale:
      return kKindRotationAxisScale;
    case kKindGeneral:
      return kKindGeneral;
    default:
      return 0;
  }
}

}  // namespace

}  // namespace detail

void SetTransformRotation(TransformPtr transform, vdk::GuestPtr<Matrix3> rotation) {
  vdk::guest::Enter(kSetTransformRotation);
  Transform& t = *transform;
  const Matrix3& r = *rotation;
  const uint32_t kind = detail::RotatedKind(t.kind);
  switch (kind) {
    case kKindRotation:
      t.kind = kind;
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
          detail::CopyWord(t.matrix.m[MatrixIndex(i, j)], r.m[3 * i + j]);
        detail::SetZero(t.matrix.m[MatrixIndex(i, 3)]);
      }
      return;
    case kKindRotationUniformScale:
    case kKindRotationAxisScale: {
      // A uniform kind scales every row by the first scale, a per-axis kind row i by scale i.
      const bool uniform = kind == kKindRotationUniformScale;
      t.kind = kind;
      for (int i = 0; i < 3; ++i) {
        const float s = t.extra[uniform ? 0 : i];
        for (int j = 0; j < 3; ++j)
          t.matrix.m[MatrixIndex(i, j)] = r.m[3 * i + j] * s;
      }
      return;
    }
    case kKindGeneral: {
      Matrix4 n;
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
          detail::CopyWord(n.m[MatrixIndex(i, j)], r.m[3 * i + j]);
        detail::SetZero(n.m[MatrixIndex(i, 3)]);
      }
      for (int j = 0; j < 3; ++j)
        detail::SetZero(n.m[MatrixIndex(3, j)]);
      detail::SetOne(n.m[MatrixIndex(3, 3)]);
      detail::ReplaceGeneralRotation(t, n);
      return;
    }
    default:
      detail::RaiseAssertion();
      return;
  }
}
VDK_GUEST_FUNCTION(kSetTransformRotation, SetTransformRotation);

void SetTransformRotationMatrix4(TransformPtr transform, Matrix4Ptr matrix) {
  vdk::guest::Enter<"SetTransformRotationMatrix4">();
  Transform& t = *transform;
  const Matrix4& r = *matrix;
  const uint32_t kind = detail::RotatedKind(t.kind);
  switch (kind) {
    case kKindRotation:
      t.kind = kind;
      for (int i = 0; i < 12; ++i)
        detail::CopyWord(t.matrix.m[i], r.m[i]);
      return;
    case kKindRotationUniformScale:
    case kKindRotationAxisScale:
      t.kind = kind;
      for (int i = 0; i < 3; ++i) {
        const float s = t.extra[i];
        for (int j = 0; j < 3; ++j)
          t.matrix.m[MatrixIndex(i, j)] = r.m[MatrixIndex(i, j)] * s;
      }
      return;
    case kKindGeneral:
      detail::ReplaceGeneralRotation(t, r);
      return;
    default:
      detail::RaiseAssertion();
      return;
  }
}

}  // namespace tavo::engine::transform

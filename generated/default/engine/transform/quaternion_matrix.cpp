// The rotation matrix of a quaternion, the raw matrix copy, a transform without its scale and a
// direction turned by a transform's rotation alone.
#include <vdkruntime/crt/math.h>

#include "engine/transform/transform_internal.h"

namespace tavo::engine::transform {

namespace detail {

void RotationOfUnitQuaternion(Matrix4& out, float x, float y, float z, float w) {
  const float one = *image::kOne;
  const float two = *image::kTwo;
  const float x2 = x * two, y2 = y * two, z2 = z * two;
  const float xx = x * x2, yy = y * y2, zz = z * z2;
  const float xy = x * y2, xz = x * z2, yz = y * z2;
  const float wx = w * x2, wy = w * y2, wz = w * z2;
  // Row 3 and column 3 first, then the rotation elements.
  for (const int index : {3, 7, 11, 12, 13, 14})
    SetZero(out.m[index]);
  SetOne(out.m[15]);
  out.m[0] = one - (yy + zz);
  out.m[1] = xy - wz;
  out.m[2] = xz + wy;
  out.m[4] = xy + wz;
  out.m[5] = one - (xx + zz);
  out.m[6] = yz - wx;
  out.m[8] = xz - wy;
  out.m[9] = yz + wx;
  out.m[10] = one - (xx + yy);
}

void RotationOfQuaternion(Matrix4& out, float x, float y, float z, float w) {
  float n = y * y;
  n = Fmadd(x, x, n);
  n = Fmadd(z, z, n);
  n = Fmadd(w, w, n);
  const float s = *image::kOne / vdk::crt::Sqrtf(n);  // no test for a zero quaternion
  RotationOfUnitQuaternion(out, x * s, y * s, z * s, w * s);
}

void StripScale(Transform& out, const Transform& in) {
  switch (in.kind) {
    case kKindIdentity:
    case kKindTranslation:
    case kKindRotation:
      CopyRecord(out, in);
      return;
    case kKindUniformScale:
    case kKindAxisScale:
      out.kind = kKindTranslation;
      SetIdentityRows(out.matrix);
      Row(out.matrix, 3) = Row(in.matrix, 3);
      SetExtraOnes(out);
      return;
    case kKindRotationUniformScale:
    case kKindRotationAxisScale: {
      // Each element of in is read before the one at the same place in out is written, and the
      // scale before the trailing floats are: the in-place form relies on it.
      out.kind = kKindRotation;
      const float one = *image::kOne;
      for (int r = 0; r < 3; ++r) {
        const float reciprocal = one / in.extra[r];
        for (int c = 0; c < 3; ++c)
          out.matrix.m[MatrixIndex(r, c)] = in.matrix.m[MatrixIndex(r, c)] * reciprocal;
        SetZero(out.matrix.m[MatrixIndex(r, 3)]);
      }
      Row(out.matrix, 3) = Row(in.matrix, 3);
      SetExtraOnes(out);
      return;
    }
    case kKindGeneral: {
      Matrix4 rotation;
      RotationOfQuaternion(rotation, in.extra[0], in.extra[1], in.extra[2], in.extra[3]);
      Row(rotation, 3) = Row(in.matrix, 3);
      out.matrix = rotation;
      SetExtraOnes(out);
      out.kind = kKindRotation;
      return;
    }
    default:
      RaiseAssertion();
      return;
  }
}

}  // namespace detail

void MatrixFromQuaternion(Matrix4Ptr out, float x, float y, float z, float w) {
  vdk::guest::Enter<"MatrixFromQuaternion">();
  detail::RotationOfQuaternion(*out, x, y, z, w);
}

void CopyMatrix4(Matrix4Ptr dst, Matrix4Ptr src) {
  vdk::guest::Enter<"CopyMatrix4">();
  for (int i = 0; i < 16; ++i)
    detail::CopyWord(dst->m[i], src->m[i]);
}

void StripTransformScale(TransformPtr out, TransformPtr in) {
  vdk::guest::Enter<"StripTransformScale">();
  detail::StripScale(*out, *in);
}

void RotateDirection(Vector3Ptr out, TransformPtr transform, Vector3Ptr direction) {
  vdk::guest::Enter(kRotateDirection);
  const Transform& t = *transform;
  switch (t.kind) {
    case kKindIdentity:
    case kKindTranslation:
    case kKindUniformScale:
    case kKindAxisScale:
      if (out != direction) *out = *direction;  // the scale is not applied
      return;
    case kKindRotation:
      detail::DirectionByMatrix(*out, t.matrix, *direction);
      return;
    case kKindRotationUniformScale:
    case kKindRotationAxisScale: {
      Transform rotation;
      detail::StripScale(rotation, t);
      detail::DirectionByMatrix(*out, rotation.matrix, *direction);
      return;
    }
    case kKindGeneral: {
      Matrix4 rotation;
      detail::RotationOfQuaternion(rotation, t.extra[0], t.extra[1], t.extra[2], t.extra[3]);
      detail::DirectionByMatrix(*out, rotation, *direction);
      return;
    }
    default:
      detail::RaiseAssertion();
      return;
  }
}
VDK_GUEST_FUNCTION(kRotateDirection, RotateDirection);

}  // namespace tavo::engine::transform

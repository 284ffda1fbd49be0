// Inversion of transforms by kind: the simple kinds by negation, reciprocals and transposes, a
// general matrix by its cofactors; the rigid inverse, which ignores the scale.
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_internal.h"

namespace tavo::engine::transform {

namespace detail {

namespace {

Vector4& Translation(Transform& t) {
  return Row(t.matrix, 3);
}
const Vector4& Translation(const Transform& t) {
  return Row(t.matrix, 3);
}

// Kinds 3 and 4: the reciprocal diagonal (from the matrix, not the trailing floats) and the
// negated translation divided by the scale.
void InvertScale(Transform& out, const Transform& in) {
  CopyRecord(out, in);
  const float one = *image::kOne;
  for (int i = 0; i < 3; ++i) {
    const float r = one / in.matrix.m[MatrixIndex(i, i)];
    out.matrix.m[MatrixIndex(i, i)] = r;
    out.extra[i] = r;
  }
  NegateRow(Translation(out), Translation(in));
  for (int i = 0; i < 3; ++i)
    out.matrix.m[MatrixIndex(3, i)] = out.matrix.m[MatrixIndex(3, i)] * out.extra[i];
  SetOne(out.matrix.m[MatrixIndex(3, 3)]);
}

// Kind 5: the transposed rotation and -t through it.
void InvertRotation(Transform& out, const Transform& in) {
  out.kind = kKindRotation;
  Transpose(out.matrix, in.matrix);
  NegateRow(Translation(out), Translation(in));
  RotateRow(Translation(out), out.matrix, Translation(out));
  SetExtraOnes(out);
}

// Kind 6: the transposed 3x3 part divided by the squared scale.
void InvertRotationUniformScale(Transform& out, const Transform& in) {
  out.kind = kKindRotationUniformScale;
  Transpose(out.matrix, in.matrix);
  const float one = *image::kOne;
  const float s0 = in.extra[0];
  const float f = one / (s0 * s0);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c)
      out.matrix.m[MatrixIndex(r, c)] = out.matrix.m[MatrixIndex(r, c)] * f;
    SetZero(out.matrix.m[MatrixIndex(r, 3)]);
  }
  const float reciprocal = one / in.extra[0];
  for (int i = 0; i < 3; ++i)
    out.extra[i] = reciprocal;
  SetOne(out.extra[3]);
  NegateRow(Translation(out), Translation(in));
  RotateRow(Translation(out), out.matrix, Translation(out));
}

// Kind 7: a rotation followed by a per-axis scale, so kind 8. With the quaternion, out must not be
// in (the rigid inverse of the first step overwrites what the later steps read).
void InvertRotationAxisScale(Transform& out, const Transform& in, bool with_quaternion) {
  QuaternionValue q{};
  if (with_quaternion) {
    InvertRigid(out, in);
    q = QuaternionOfMatrix(out.matrix);
  }
  out.kind = kKindGeneral;
  const float one = *image::kOne;
  float v[3];
  for (int i = 0; i < 3; ++i) {
    const float s = in.extra[i];
    v[i] = one / (s * s);
  }
  ScaleRows(out.matrix, v[0], v[1], v[2], in.matrix);
  Transpose(out.matrix, out.matrix);
  NegateRow(Translation(out), Translation(in));
  RotateRow(Translation(out), out.matrix, Translation(out));
  if (with_quaternion) {
    out.extra[0] = q.x;
    out.extra[1] = q.y;
    out.extra[2] = q.z;
    out.extra[3] = q.w;
  }
}

void InvertGeneral(Transform& out, const Transform& in) {
  out.kind = kKindGeneral;
  if (&out == &in) {
    const Matrix4 copy = in.matrix;  // the cofactor inverse writes while it reads
    InvertAffine(out.matrix, copy);
    return;
  }
  InvertAffine(out.matrix, in.matrix);  // the trailing floats are not written
}

}  // namespace

void Invert(Transform& out, const Transform& in, bool with_quaternion) {
  switch (in.kind) {
    case kKindIdentity:
      if (&out != &in) SetIdentity(out);
      return;
    case kKindTranslation:
      if (&out != &in) {
        SetIdentity(out);
        out.kind = kKindTranslation;
      }
      NegateRow(Translation(out), Translation(in));
      return;
    case kKindUniformScale:
    case kKindAxisScale:
      InvertScale(out, in);
      return;
    case kKindRotation:
      InvertRotation(out, in);
      return;
    case kKindRotationUniformScale:
      InvertRotationUniformScale(out, in);
      return;
    case kKindRotationAxisScale:
      if (with_quaternion && &out == &in) {
        const Transform copy = in;
        InvertRotationAxisScale(out, copy, true);
        return;
      }
      InvertRotationAxisScale(out, in, with_quaternion);
      return;
    case kKindGeneral:
      InvertGeneral(out, in);
      return;
    default:
      RaiseAssertion();
      return;
  }
}

void InvertRigid(Transform& out, const Transform& in) {
  switch (in.kind) {
    case kKindIdentity:
      if (&out != &in) SetIdentity(out);
      return;
    case kKindTranslation:
      if (&out == &in) {
        NegateRow(Translation(out), Translation(in));
        return;
      }
      [[fallthrough]];
    case kKindUniformScale:
    case kKindAxisScale:
      // The scale is dropped and the translation only negated.
      out.kind = kKindTranslation;
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
          if (r == c) {
            SetOne(out.matrix.m[MatrixIndex(r, c)]);
          } else {
            SetZero(out.matrix.m[MatrixIndex(r, c)]);
          }
        }
      }
      SetExtraOnes(out);
      NegateRow(Translation(out), Translation(in));
      return;
    case kKindRotation:
      InvertRotation(out, in);
      return;
    case kKindRotationUniformScale:
    case kKindRotationAxisScale:
      StripScale(out, in);
      InvertRotation(out, out);
      return;
    case kKindGeneral:
      ReportUnsupportedGeneralKind();
      if (&out != &in) SetIdentity(out);
      return;
    default:
      RaiseAssertion();
      return;
  }
}

}  // namespace detail

void InvertTransform(TransformPtr out, TransformPtr in) {
  vdk::guest::Enter(kInvertTransform);
  detail::Invert(*out, *in, true);
}
VDK_GUEST_FUNCTION(kInvertTransform, InvertTransform);

void InvertTransformNoQuaternion(TransformPtr out, TransformPtr in) {
  vdk::guest::Enter<"InvertTransformNoQuaternion">();
  detail::Invert(*out, *in, false);
}

void InvertRigidTransform(TransformPtr out, TransformPtr in) {
  vdk::guest::Enter(kInvertRigidTransform);
  detail::InvertRigid(*out, *in);
}
VDK_GUEST_FUNCTION(kInvertRigidTransform, InvertRigidTransform);

}  // namespace tavo::engine::transform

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
HostRow TranslationOf(const HostMatrix& m) {
  return {{m.m[12], m.m[13], m.m[14], m.m[15]}};
}
void SetTranslation(HostMatrix& m, const HostRow& t) {
  for (int c = 0; c < 4; ++c)
    m.m[MatrixIndex(3, c)] = t.v[c];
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
  StoreRow(Translation(out), NegatedTranslation(LoadRow(Row(in.matrix, 3)), one));
  for (int i = 0; i < 3; ++i)
    out.matrix.m[MatrixIndex(3, i)] = out.matrix.m[MatrixIndex(3, i)] * out.extra[i];
  SetOne(out.matrix.m[MatrixIndex(3, 3)]);
}

// The transposed 3x3 part and -t through it (the rigid inverse of a rotation).
HostMatrix RigidInverse(const HostMatrix& in, float one) {
  HostMatrix out = Transposed(in);
  SetTranslation(out, Rotated(out, NegatedTranslation(TranslationOf(in), one), one));
  return out;
}

// Kind 5.
void InvertRotation(Transform& out, const Transform& in) {
  const HostMatrix inverse = RigidInverse(LoadMatrix(in.matrix), *image::kOne);
  out.kind = kKindRotation;
  StoreMatrix(out.matrix, inverse);
  SetExtraOnes(out);
}

// Kind 6: the transposed 3x3 part divided by the squared scale.
void InvertRotationUniformScale(Transform& out, const Transform& in) {
  const HostMatrix m = LoadMatrix(in.matrix);
  const float one = *image::kOne;
  const float zero = *image::kZero;
  const float s0 = in.extra[0];
  const float f = one / (s0 * s0);
  HostMatrix r = Transposed(m);
  for (int i = 0; i < 3; ++i) {
    for (int c = 0; c < 3; ++c)
      r.m[MatrixIndex(i, c)] = r.m[MatrixIndex(i, c)] * f;
    r.m[MatrixIndex(i, 3)] = zero;
  }
  const float reciprocal = one / s0;
  SetTranslation(r, Rotated(r, NegatedTranslation(TranslationOf(m), one), one));
  out.kind = kKindRotationUniformScale;
  StoreMatrix(out.matrix, r);
  for (int i = 0; i < 3; ++i)
    out.extra[i] = reciprocal;
  SetOne(out.extra[3]);
}

// Kind 7: a rotation followed by a per-axis scale, so kind 8. The quaternion is that of the rigid
// inverse of the rotation without its scale.
void InvertRotationAxisScale(Transform& out, const Transform& in, bool with_quaternion) {
  const HostMatrix m = LoadMatrix(in.matrix);
  const float one = *image::kOne;
  const float zero = *image::kZero;
  const float s[3] = {in.extra[0], in.extra[1], in.extra[2]};
  QuaternionValue q{};
  if (with_quaternion) {
    // The rigid inverse of the rotation without its scale; only its 3x3 part matters here, but
    // its translation step asserts on w as well.
    if (!(m.m[15] == one)) RaiseAssertion();
    q = QuaternionOf(Transposed(ScaledRows(m, one / s[0], one / s[1], one / s[2], zero)));
  }
  HostMatrix r = Transposed(
      ScaledRows(m, one / (s[0] * s[0]), one / (s[1] * s[1]), one / (s[2] * s[2]), zero));
  SetTranslation(r, Rotated(r, NegatedTranslation(TranslationOf(m), one), one));
  out.kind = kKindGeneral;
  StoreMatrix(out.matrix, r);
  if (with_quaternion) {
    out.extra[0] = q.x;
    out.extra[1] = q.y;
    out.extra[2] = q.z;
    out.extra[3] = q.w;
  }
}

// Kind 8: the cofactor inverse; the trailing floats are not written.
void InvertGeneral(Transform& out, const Transform& in) {
  const HostMatrix inverse = AffineInverse(LoadMatrix(in.matrix));
  out.kind = kKindGeneral;
  StoreMatrix(out.matrix, inverse);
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
      StoreRow(Translation(out), NegatedTranslation(LoadRow(Row(in.matrix, 3)), *image::kOne));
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
        StoreRow(Translation(out), NegatedTranslation(LoadRow(Row(in.matrix, 3)), *image::kOne));
        return;
      }
      [[fallthrough]];
    case kKindUniformScale:
    case kKindAxisScale:
      // The scale is dropped and the translation only negated.
      out.kind = kKindTranslation;
      SetIdentityRows(out.matrix);
      {
        const HostRow t = NegatedTranslation(LoadRow(Row(in.matrix, 3)), *image::kOne);
        SetExtraOnes(out);
        StoreRow(Translation(out), t);
      }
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

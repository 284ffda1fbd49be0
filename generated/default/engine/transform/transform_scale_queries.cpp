// The scale queries: the scale as a vector, the largest factor, the factor along X or Y and the
// single factor of a uniformly scaled transform.
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_constants.h"
#include "engine/transform/transform_ops_internal.h"

namespace tavo::engine::transform {

namespace {

using detail::RaiseAssertion;

// m = a; if m <= b then m = b; if m <= c then m = c (a NaN comparison keeps the earlier value).
float Largest(float a, float b, float c) {
  float m = a;
  if (m <= b) m = b;
  if (m <= c) m = c;
  return m;
}

// The length of column `column`: rows 1, 2 and 0 in that order, fused.
float ColumnLength(const Matrix4& m, int column) {
  return ops::Length3(m.m[MatrixIndex(1, column)], m.m[MatrixIndex(2, column)],
                      m.m[MatrixIndex(0, column)]);
}

// The factor of the kinds with a single one (1.0 for kinds 1, 2 and 5, the first trailing float
// for kinds 3 and 6); the assertion and 0.0 for an invalid kind.
float SingleFactor(const Transform& t) {
  switch (t.kind) {
    case kKindIdentity:
    case kKindTranslation:
    case kKindRotation:
      return *image::kOne;
    case kKindUniformScale:
    case kKindRotationUniformScale:
      return t.extra[0];
    default:
      RaiseAssertion();
      return *image::kZero;
  }
}

float AxisScale(vdk::GuestPtr<Transform> transform, int axis) {
  const Transform& t = *transform;
  switch (t.kind) {
    case kKindIdentity:
    case kKindTranslation:
    case kKindRotation:
      return *image::kOne;
    case kKindUniformScale:
    case kKindAxisScale:
      return t.extra[axis];
    case kKindRotationUniformScale:
    case kKindRotationAxisScale:
    case kKindGeneral:
      return ColumnLength(t.matrix, axis);
    default:
      RaiseAssertion();
      return *image::kZero;
  }
}

}  // namespace

void GetTransformScale(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> out) {
  vdk::guest::Enter(kGetTransformScale);
  const Transform& t = *transform;
  Vector3& o = *out;
  switch (t.kind) {
    case kKindIdentity:
    case kKindTranslation:
    case kKindRotation:
    case kKindGeneral:
      detail::SetOne(o.x);
      detail::SetOne(o.y);
      detail::SetOne(o.z);
      return;
    case kKindUniformScale:
    case kKindAxisScale:
    case kKindRotationUniformScale:
    case kKindRotationAxisScale:
      o.x = t.extra[0];
      o.y = t.extra[1];
      o.z = t.extra[2];
      return;
    default:
      RaiseAssertion();
      return;
  }
}
VDK_GUEST_FUNCTION(kGetTransformScale, GetTransformScale);

float GetTransformMaxScale(vdk::GuestPtr<Transform> transform) {
  vdk::guest::Enter(kGetTransformMaxScale);
  const Transform& t = *transform;
  switch (t.kind) {
    case kKindAxisScale:
    case kKindRotationAxisScale:
      return Largest(t.extra[0], t.extra[1], t.extra[2]);
    case kKindGeneral: {
      float squares[3];
      for (int row = 0; row < 3; ++row) {
        const float x = t.matrix.m[MatrixIndex(row, 0)];
        const float y = t.matrix.m[MatrixIndex(row, 1)];
        const float z = t.matrix.m[MatrixIndex(row, 2)];
        squares[row] = detail::Fmadd(z, z, detail::Fmadd(y, y, x * x));
      }
      return std::sqrt(Largest(squares[0], squares[1], squares[2])) * *kGeneralScaleFactor;
    }
    default:
      return SingleFactor(t);
  }
}
VDK_GUEST_FUNCTION(kGetTransformMaxScale, GetTransformMaxScale);

float GetTransformScaleX(vdk::GuestPtr<Transform> transform) {
  vdk::guest::Enter<"GetTransformScaleX">();
  return AxisScale(transform, 0);
}

float GetTransformScaleY(vdk::GuestPtr<Transform> transform) {
  vdk::guest::Enter<"GetTransformScaleY">();
  return AxisScale(transform, 1);
}

float GetTransformUniformScale(vdk::GuestPtr<Transform> transform) {
  vdk::guest::Enter<"GetTransformUniformScale">();
  const Transform& t = *transform;
  switch (t.kind) {
    case kKindAxisScale:
    case kKindRotationAxisScale:  // no single factor
      RaiseAssertion();
      return *image::kZero;
    case kKindGeneral:
      return GetTransformMaxScale(transform);
    default:
      return SingleFactor(t);
  }
}

}  // namespace tavo::engine::transform

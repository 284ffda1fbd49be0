// The identity, points and directions through a transform, moving a transform, and the library's
// module number.
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_internal.h"
#include "render/resources/point_transforms_api.h"
#include "script/errors/errors_api.h"

namespace tavo::engine::transform {

namespace detail {

// Writes the whole record: the kind, all sixteen matrix elements and the four trailing floats, so
// nothing of an earlier kind survives. The trailing floats become 1.0, the neutral factor for code
// that reads them as a scale.
void SetIdentity(Transform& t) {
  const float one = *image::kOne;
  const float zero = *image::kZero;
  t.kind = kKindIdentity;
  StoreRowValues(&t.matrix.m[0], one, zero, zero, zero);
  StoreRowValues(&t.matrix.m[4], zero, one, zero, zero);
  StoreRowValues(&t.matrix.m[8], zero, zero, one, zero);
  StoreRowValues(&t.matrix.m[12], zero, zero, zero, one);
  StoreRowValues(t.extra, one, one, one, one);
}

// Row vector times the upper-left 3x3: each output component is the dot product of d with one
// matrix column. Row 3 is not read, so no translation enters. With rows (0, 1, 0), (-1, 0, 0), (0,
// 0, 1), the direction (1, 0, 0) becomes (0, 1, 0).
void DirectionByMatrix(Vector3& out, const Matrix4& m, const Vector3& d) {
  const float x = d.x, y = d.y, z = d.z;  // read first: out may be d
  const float ox =
      Dot3(x, m.m[MatrixIndex(0, 0)], y, m.m[MatrixIndex(1, 0)], z, m.m[MatrixIndex(2, 0)]);
  const float oy =
      Dot3(x, m.m[MatrixIndex(0, 1)], y, m.m[MatrixIndex(1, 1)], z, m.m[MatrixIndex(2, 1)]);
  const float oz =
      Dot3(x, m.m[MatrixIndex(0, 2)], y, m.m[MatrixIndex(1, 2)], z, m.m[MatrixIndex(2, 2)]);
  // Stored only after all three sums, so out may even be a row of m.
  out.x = ox;
  out.y = oy;
  out.z = oz;
}

namespace {

void CopyVector(Vector3& out, const Vector3& in) {
  if (&out == &in) return;
  out.x = in.x;
  out.y = in.y;
  out.z = in.z;
}

// Kind 2: out = point + translation, each component read just before it is written.
void Translate(Vector3& out, const Transform& t, const Vector3& p) {
  out.x = p.x + t.matrix.m[MatrixIndex(3, 0)];
  out.y = p.y + t.matrix.m[MatrixIndex(3, 1)];
  out.z = p.z + t.matrix.m[MatrixIndex(3, 2)];
}

// Kinds 3 and 4: out_i = s_i * p_i, then the translation added to those products (two roundings).
void ScaleAndTranslate(Vector3& out, const Transform& t, const Vector3& p) {
  // Kind 3 also reads three separate factors, so its single scale must stand in each of extra[0]
  // to extra[2]. The products are complete before the first store, which lets out be p. Scale 2
  // and translation (10, 0, 0) carry (1, 2, 3) to (12, 4, 6).
  const float x = t.extra[0] * p.x;
  const float y = t.extra[1] * p.y;
  const float z = t.extra[2] * p.z;
  out.x = x + t.matrix.m[MatrixIndex(3, 0)];
  out.y = y + t.matrix.m[MatrixIndex(3, 1)];
  out.z = z + t.matrix.m[MatrixIndex(3, 2)];
}

void ScaleDirection(Vector3& out, const Transform& t, const Vector3& d) {
  const float x = t.extra[0] * d.x;
  const float y = t.extra[1] * d.y;
  const float z = t.extra[2] * d.z;
  out.x = x;
  out.y = y;
  out.z = z;
}

}  // namespace

}  // namespace detail

void RegisterTransformModule() {
  vdk::guest::Enter(kRegisterTransformModule);
  // A module that already has a number keeps it, so calling this again changes nothing.
  if (*kTransformModule != script::errors::kUnregisteredModule) return;
  *kTransformModule = script::errors::kInitErrorRecords();
}
VDK_GUEST_FUNCTION(kRegisterTransformModule, RegisterTransformModule);

void ReportUnsupportedGeneralKind() {
  script::errors::kRaiseError(kTransformFatalBelow, *kTransformModule, 0,
                              kTransformErrorGeneralKind, 0xFFFFFFFFu, 255, 255, 0);
  // Cleared at once because callers carry on with a fallback result; the error must not stay
  // pending after they return.
  script::errors::kClearError(0);
}

void SetTransformIdentity(TransformPtr transform) {
  vdk::guest::Enter(kSetTransformIdentity);
  detail::SetIdentity(*transform);
}
VDK_GUEST_FUNCTION(kSetTransformIdentity, SetTransformIdentity);

void TransformPoint(Vector3Ptr out, TransformPtr transform, Vector3Ptr point) {
  vdk::guest::Enter(kTransformPoint);
  const Transform& t = *transform;
  switch (t.kind) {
    case kKindIdentity:
      detail::CopyVector(*out, *point);
      return;
    case kKindTranslation:
      detail::Translate(*out, t, *point);
      return;
    case kKindUniformScale:
    case kKindAxisScale:
      detail::ScaleAndTranslate(*out, t, *point);
      return;
    case kKindRotation:
    case kKindRotationUniformScale:
    case kKindRotationAxisScale:
    // The matrix rows of these kinds already contain the scale, so the trailing floats are not
    // applied again.
    case kKindGeneral:
      render::resources::TransformPointByMatrix(out, MatrixOf(transform), point);
      return;
    default:
      detail::RaiseAssertion();
      return;
  }
}
VDK_GUEST_FUNCTION(kTransformPoint, TransformPoint);

void TransformPoints(Vector3Ptr out, TransformPtr transform, Vector3Ptr points, uint32_t count) {
  vdk::guest::Enter<"TransformPoints">();
  const Transform& t = *transform;
  const uint32_t kind = t.kind;
  // Tested once, before the loop: a bad kind asserts even when count is 0, and the default case
  // below can then only mean kinds 5 to 8.
  if (!IsValidKind(kind)) {
    detail::RaiseAssertion();
    return;
  }
  if (kind == kKindIdentity && out == points) return;
  for (uint32_t i = 0; i < count; ++i) {
    const auto index = static_cast<int32_t>(i);
    Vector3& o = out[index];
    const Vector3& p = points[index];
    switch (kind) {
      case kKindIdentity:
        detail::CopyVector(o, p);
        break;
      case kKindTranslation:
        detail::Translate(o, t, p);
        break;
      case kKindUniformScale:
      case kKindAxisScale:
        detail::ScaleAndTranslate(o, t, p);
        break;
      default:
        render::resources::TransformPointByMatrix(out + index, MatrixOf(transform), points + index);
        break;
    }
  }
}

void TransformDirection(Vector3Ptr out, TransformPtr transform, Vector3Ptr direction) {
  vdk::guest::Enter(kTransformDirection);
  const Transform& t = *transform;
  switch (t.kind) {
    case kKindIdentity:
    // A translation does not move a direction, so kind 2 is a plain copy here, unlike in
    // TransformPoint.
    case kKindTranslation:
      detail::CopyVector(*out, *direction);
      return;
    case kKindUniformScale:
    case kKindAxisScale:
      detail::ScaleDirection(*out, t, *direction);
      return;
    case kKindRotation:
    case kKindRotationUniformScale:
    case kKindRotationAxisScale:
    case kKindGeneral:
      detail::DirectionByMatrix(*out, t.matrix, *direction);
      return;
    default:
      detail::RaiseAssertion();
      return;
  }
}
VDK_GUEST_FUNCTION(kTransformDirection, TransformDirection);

void TransformDirectionByMatrix(Vector3Ptr out, Matrix4Ptr matrix, Vector3Ptr direction) {
  vdk::guest::Enter(kTransformDirectionByMatrix);
  detail::DirectionByMatrix(*out, *matrix, *direction);
}
VDK_GUEST_FUNCTION(kTransformDirectionByMatrix, TransformDirectionByMatrix);

void TranslateTransform(TransformPtr transform, Vector3Ptr offset) {
  vdk::guest::Enter(kTranslateTransform);
  Transform& t = *transform;
  const Vector3& d = *offset;
  const uint32_t kind = t.kind;
  // The kind has to become 2, even for a zero offset, because TransformPoint copies its input for
  // kind 1 and would ignore the new row. The old translation is zero, so the offset is stored
  // instead of added.
  if (kind == kKindIdentity) {
    t.kind = kKindTranslation;
    detail::CopyWord(t.matrix.m[MatrixIndex(3, 0)], d.x);
    detail::CopyWord(t.matrix.m[MatrixIndex(3, 1)], d.y);
    detail::CopyWord(t.matrix.m[MatrixIndex(3, 2)], d.z);
    detail::SetOne(t.matrix.m[MatrixIndex(3, 3)]);
    return;
  }
  if (!IsValidKind(kind)) {
    detail::RaiseAssertion();
    return;
  }
  // The kind stays as it is, and the offset is neither rotated nor scaled, since row 3 applies
  // after the 3x3 part. With scale 2 and translation (1, 0, 0), an offset of (5, 0, 0) gives (6,
  // 0, 0), not (11, 0, 0).
  t.matrix.m[MatrixIndex(3, 0)] = t.matrix.m[MatrixIndex(3, 0)] + d.x;
  t.matrix.m[MatrixIndex(3, 1)] = t.matrix.m[MatrixIndex(3, 1)] + d.y;
  t.matrix.m[MatrixIndex(3, 2)] = t.matrix.m[MatrixIndex(3, 2)] + d.z;
}
VDK_GUEST_FUNCTION(kTranslateTransform, TranslateTransform);

}  // namespace tavo::engine::transform

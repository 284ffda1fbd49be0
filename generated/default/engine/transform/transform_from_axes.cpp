// A transform from its axis rows and translation, and the bare rotation and axis lengths of a
// transform.
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_ops_internal.h"

namespace tavo::engine::transform {

namespace {

// Row `row`, elements 0 to 2, from source word by word (each read just before its element is
// written), or the unit row `unit` (3: zero) when source is 0.
void WriteSourceRow(Matrix4& m, int row, vdk::GuestPtr<Vector3> source, int unit) {
  vdk::be_f32* elements[3] = {&m.m[MatrixIndex(row, 0)], &m.m[MatrixIndex(row, 1)],
                              &m.m[MatrixIndex(row, 2)]};
  // A null source selects the default row. With unit 3 no column matches, which gives a zero
  // translation.
  if (!source) {
    for (int column = 0; column < 3; ++column)
      column == unit ? detail::SetOne(*elements[column]) : detail::SetZero(*elements[column]);
    return;
  }
  Vector3& v = *source;
  *elements[0] = v.x;
  *elements[1] = v.y;
  *elements[2] = v.z;
}

}  // namespace

// Stores the kind as given without checking that the rows fit it; the kind only decides how the
// trailing floats are filled. Sources are read while the matrix is being written, so one that
// points into this transform sees the words already replaced.
void SetTransformFromAxes(vdk::GuestPtr<Transform> transform, uint32_t kind,
                          vdk::GuestPtr<Vector3> x, vdk::GuestPtr<Vector3> y,
                          vdk::GuestPtr<Vector3> z, vdk::GuestPtr<Vector3> translation) {
  vdk::guest::Enter(kSetTransformFromAxes);
  Transform& t = *transform;
  t.kind = kind;
  const vdk::GuestPtr<Vector3> rows[3] = {x, y, z};
  for (int row = 0; row < 3; ++row) {
    WriteSourceRow(t.matrix, row, rows[row], row);
    // WriteSourceRow fills only three elements, so column 3 is completed here and after the
    // translation.
    detail::SetZero(t.matrix.m[MatrixIndex(row, 3)]);
  }
  WriteSourceRow(t.matrix, 3, translation, 3);
  detail::SetOne(t.matrix.m[MatrixIndex(3, 3)]);
  switch (kind) {
    case kKindIdentity:
    case kKindTranslation:
    case kKindRotation:
      detail::SetExtraOnes(t);
      return;
    case kKindUniformScale:
    case kKindAxisScale:
      // The scales come from the diagonal, which keeps their sign: an x row of (-2, 0, 0) gives
      // -2, where a length would give 2.
      for (int axis = 0; axis < 3; ++axis)
        t.extra[axis] = t.matrix.m[MatrixIndex(axis, axis)];
      detail::SetOne(t.extra[3]);
      return;
    case kKindRotationUniformScale:
    case kKindRotationAxisScale:
      // With a rotation the diagonal no longer holds the scale, so each row's length is used: (0,
      // 3, 4) gives 5.
      for (int axis = 0; axis < 3; ++axis)
        t.extra[axis] = ops::RowLength(t.matrix, axis);
      detail::SetOne(t.extra[3]);
      return;
    // The kind and the matrix are already stored by now; the trailing floats keep their earlier
    // contents.
    default:  // kind 8 (no quaternion to give it) and invalid kinds
      detail::RaiseAssertion();
      return;
  }
}
VDK_GUEST_FUNCTION(kSetTransformFromAxes, SetTransformFromAxes);

// Writes nine packed floats, three to a row, without translation. How the scale is removed depends
// on the kind, and an invalid kind leaves out untouched.
void GetTransformRotation3x3(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Matrix3> out) {
  vdk::guest::Enter(kGetTransformRotation3x3);
  const Transform& t = *transform;
  Matrix3& o = *out;
  switch (t.kind) {
    case kKindIdentity:
    case kKindTranslation:
    case kKindUniformScale:
    case kKindAxisScale:
      // Indices 0, 4 and 8 are the diagonal. These kinds have no rotation, so the matrix is not
      // read and a negative scale does not show.
      for (int i = 0; i < 9; ++i)
        i % 4 == 0 ? detail::SetOne(o.m[i]) : detail::SetZero(o.m[i]);
      return;
    case kKindRotation:
      for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
          o.m[3 * row + column] = t.matrix.m[MatrixIndex(row, column)];
      }
      return;
    case kKindRotationUniformScale:
    case kKindRotationAxisScale:
      // Relies on the trailing floats matching the row lengths, as SetTransformFromAxes stores
      // them: row (0, 3, 4) with 5 becomes (0, 0.6, 0.8).
      for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
          o.m[3 * row + column] = t.matrix.m[MatrixIndex(row, column)] / t.extra[row];
      }
      return;
    case kKindGeneral: {
      // Kind 8 keeps a quaternion, not scales, in its trailing floats, so dividing by them would
      // be wrong. The rotation is built as a full 4x4 matrix in a guest stack temporary and its
      // 3x3 part copied out.
      vdk::guest::StackLocal<Matrix4> rotation;
      ops::QuaternionRotation(rotation.ptr(), transform);
      for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
          o.m[3 * row + column] = rotation->m[MatrixIndex(row, column)];
      }
      return;
    }
    default:
      detail::RaiseAssertion();
      return;
  }
}
VDK_GUEST_FUNCTION(kGetTransformRotation3x3, GetTransformRotation3x3);

// Measures the matrix rows whatever the kind and ignores the trailing floats, so a negative scale
// comes out as a positive length.
void GetTransformAxisLengths(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector4> out) {
  vdk::guest::Enter<"GetTransformAxisLengths">();
  const Matrix4& m = transform->matrix;
  Vector4& o = *out;
  o.x = ops::RowLength(m, 0);
  o.y = ops::RowLength(m, 1);
  detail::SetOne(o.w);
  o.z = ops::RowLength(m, 2);
}

}  // namespace tavo::engine::transform

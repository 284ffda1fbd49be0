// The transform library's records: vectors, the row-major 4x4 matrix, the quaternion and the
// Transform (a kind word, the complete matrix and four trailing floats), with the library's
// constants and globals.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::transform {

// A point or a direction. Arrays of them are packed (12 bytes apart).
struct Vector3 {
  vdk::be_f32 x;
  vdk::be_f32 y;
  vdk::be_f32 z;
};
VDK_RECORD_SIZE(Vector3, 12);
VDK_RECORD_OFFSET(Vector3, y, 4);
VDK_RECORD_OFFSET(Vector3, z, 8);

// A Vector3 followed by a fourth float (a matrix row, a translation row with its homogeneous w).
struct Vector4 {
  vdk::be_f32 x;
  vdk::be_f32 y;
  vdk::be_f32 z;
  vdk::be_f32 w;
};
VDK_RECORD_SIZE(Vector4, 16);
VDK_RECORD_OFFSET(Vector4, w, 12);

// A rotation quaternion: (x, y, z) the vector part, w the scalar part. Need not be unit length.
struct Quaternion {
  vdk::be_f32 x;
  vdk::be_f32 y;
  vdk::be_f32 z;
  vdk::be_f32 w;
};
VDK_RECORD_SIZE(Quaternion, 16);
VDK_RECORD_OFFSET(Quaternion, w, 12);

// Sixteen floats, row-major: m[4r + c] is row r, column c. Rows 0 to 2 are the images of the X, Y
// and Z axes, row 3 the translation (m33 the homogeneous 1.0). Points are row vectors multiplied
// on the left: x' = x*m00 + y*m10 + z*m20 + m30, and so on; there is no division.
struct Matrix4 {
  vdk::be_f32 m[16];
};
VDK_RECORD_SIZE(Matrix4, 64);

// Nine floats, three rows of three: a 3x3 rotation (or axes) given without the fourth column.
struct Matrix3 {
  vdk::be_f32 m[9];
};
VDK_RECORD_SIZE(Matrix3, 36);

// Index of row r, column c in Matrix4::m.
constexpr int MatrixIndex(int row, int column) {
  return 4 * row + column;
}

// What form a Transform has. The matrix is complete for every kind; the kind lets operations take
// short paths and is never found by looking at the matrix (except by DeriveTransformKind).
enum TransformKind : uint32_t {
  kKindIdentity = 1,              // identity matrix
  kKindTranslation = 2,           // rows 0 to 2 identity, row 3 the translation
  kKindUniformScale = 3,          // diagonal s, s, s and a translation; extra (s, s, s, 1)
  kKindAxisScale = 4,             // diagonal sx, sy, sz and a translation; extra (sx, sy, sz, 1)
  kKindRotation = 5,              // orthonormal rows 0 to 2 and a translation
  kKindRotationUniformScale = 6,  // row i = s * rotation row i; extra (s, s, s, 1)
  kKindRotationAxisScale = 7,     // row i = s_i * rotation row i; extra (sx, sy, sz, 1)
  kKindGeneral = 8,               // any affine matrix; extra read as a quaternion (x, y, z, w)
};
inline constexpr uint32_t kFirstKind = kKindIdentity;
inline constexpr uint32_t kLastKind = kKindGeneral;
constexpr bool IsValidKind(uint32_t kind) {
  return kind - kFirstKind <= kLastKind - kFirstKind;
}

// The trailing floats of a Transform, by kind:
// - 1, 2 and 5: not read; the library writes 1.0 into each wherever it writes them.
// - 3, 4, 6 and 7: the scale (sx, sy, sz) and 1.0.
// - 8: read as a rotation quaternion (x, y, z, w) by the operations that need the pure rotation
//   of a general transform (scale removal, rotating a direction, replacing the rotation), and
//   written as one by inversion. Composition and kind derivation do not compute a quaternion:
//   composition copies the floats of one operand (or, for an outer of kind 8 and an inner of
//   kind 3 or 4, multiplies them like scales) and kind derivation leaves the squared row lengths
//   there. Those values are kept exactly as produced and later read as a quaternion all the same:
//   the library stores the four floats and never reinterprets or repairs them, so every result
//   stays what the console computes.
struct Transform {
  vdk::be_u32 kind;  // TransformKind
  Matrix4 matrix;
  vdk::be_f32 extra[4];
};
VDK_RECORD_SIZE(Transform, 84);
VDK_RECORD_OFFSET(Transform, matrix, 4);
VDK_RECORD_OFFSET(Transform, extra, 68);

// Views of parts of a record at their guest addresses.
inline vdk::GuestPtr<Matrix4> MatrixOf(vdk::GuestPtr<Transform> t) {
  return vdk::GuestPtr<Matrix4>(t.address() + offsetof(Transform, matrix));
}
inline vdk::GuestPtr<Vector4> RowOf(vdk::GuestPtr<Matrix4> m, int row) {
  return vdk::GuestPtr<Vector4>(m.address() + 16u * static_cast<uint32_t>(row));
}
inline vdk::GuestPtr<Vector4> TranslationRowOf(vdk::GuestPtr<Matrix4> m) {
  return RowOf(m, 3);
}
inline vdk::GuestPtr<Vector3> ScaleOf(vdk::GuestPtr<Transform> t) {
  return vdk::GuestPtr<Vector3>(t.address() + offsetof(Transform, extra));
}
inline vdk::GuestPtr<Quaternion> QuaternionOf(vdk::GuestPtr<Transform> t) {
  return vdk::GuestPtr<Quaternion>(t.address() + offsetof(Transform, extra));
}

// ---- Constants and globals -------------------------------------------------------------------
// The library reads 1.0, 2.0 and 0.0 from the image (image::kOne, image::kTwo, image::kZero).

// The transform tolerance is the image's float image::kTransformTolerance: two factors a and b
// count as equal when |a - b| < tolerance (strictly; a NaN difference fails), a factor s as one
// when |s - 1| < tolerance.

// The half factor of the matrix-to-quaternion conversion: a rotation matrix gives a unit
// quaternion with it.
inline constexpr float kQuaternionHalf = 0.5f;

// The library's error-report module number, 0xFF until RegisterTransformModule assigns it.
inline constexpr vdk::GuestPtr<vdk::be_u8> kTransformModule{0x828391D9};

// Error code 5 (fatal below 4, so never fatal): a rigid inverse of a kind-8 transform.
inline constexpr uint16_t kTransformFatalBelow = 4;
inline constexpr uint16_t kTransformErrorGeneralKind = 5;

}  // namespace tavo::engine::transform

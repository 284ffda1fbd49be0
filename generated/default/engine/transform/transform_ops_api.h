// Operations that rebuild a Transform: rotations from angles and about an axis, scaling,
// orthonormalisation, transforms from quaternions, and the comparisons with the shared identity
// transform. All change the transform in place unless an output is named first. A kind outside 1
// to 8 raises the engine assertion (trap 22) and the operation then leaves the record as it was,
// unless the comment says otherwise. Single precision, each result rounded once, sums of products
// fused.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::transform {

struct Matrix4;     // transform_records.h
struct Quaternion;  // transform_records.h
struct Transform;   // transform_records.h
struct Vector3;     // transform_records.h

// ---- Guest entries ---------------------------------------------------------------------------

// Composes a rotation about the fixed X (Y) axis after the transform: the old mapping acts
// first. Also known as RotateTransformFirst (RotateTransformSecond, MakeAngleRotation).
inline constexpr vdk::guest::Entry<0x8221F800,
                                   void(vdk::GuestPtr<Transform> transform, float angle)>
    kRotateTransformX;
inline constexpr vdk::guest::Entry<0x8221F9A0,
                                   void(vdk::GuestPtr<Transform> transform, float angle)>
    kRotateTransformY;

// Makes the rotation part orthonormal (X kept in direction, Y = Z x X, Z = X x Y) and drops the
// scale: the result is kind 1, 2 or 5, the translation unchanged. Also known as
// NormalizeTransformKind, CanonicalizeTransform and RenormalizeTransform.
inline constexpr vdk::guest::Entry<0x8221EB88, void(vdk::GuestPtr<Transform> transform)>
    kOrthonormalizeTransform;

// Multiplies the scale by three factors along the transform's own axes (the uniform form when
// they agree within the tolerance). Also known as ApplyTransformScale.
inline constexpr vdk::guest::Entry<0x822215F0, void(vdk::GuestPtr<Transform> transform,
                                                    vdk::GuestPtr<Vector3> scale)>
    kScaleTransform;
// Replaces the scale by three factors (the uniform form when they agree within the tolerance).
// Also known as ScaleTransform at this address.
inline constexpr vdk::guest::Entry<0x82222070, void(vdk::GuestPtr<Transform> transform,
                                                    vdk::GuestPtr<Vector3> scale)>
    kSetTransformScale;

// Rotates by angle about axis ahead of the transform (in its own frame). The first keeps the
// translation of kinds 1 to 4; the second carries it through the new rotation (kind 1 gets the
// origin). Both are also known as RotateTransformAboutAxis.
inline constexpr vdk::guest::Entry<0x8221F448, void(vdk::GuestPtr<Transform> transform,
                                                    vdk::GuestPtr<Vector3> axis, float angle)>
    kRotateTransformAxisAngle;
inline constexpr vdk::guest::Entry<0x8221F130, void(vdk::GuestPtr<Transform> transform,
                                                    vdk::GuestPtr<Vector3> axis, float angle)>
    kRotateTransformAxisAngleWithTranslation;

// 1 when the two transforms have the same kind and equal defining values (float equality: -0.0
// equals 0.0, a NaN equals nothing); equal invalid kinds raise the assertion and give 0.
inline constexpr vdk::guest::Entry<0x8221E258,
                                   uint32_t(vdk::GuestPtr<Transform> a, vdk::GuestPtr<Transform> b)>
    kTransformsEqual;
// TransformsEqual after taking the scale out of both; within the tolerance when either had one.
// Also known as RotationsEqual.
inline constexpr vdk::guest::Entry<0x82220FC0,
                                   uint32_t(vdk::GuestPtr<Transform> a, vdk::GuestPtr<Transform> b)>
    kTransformsEqualIgnoringScale;

// ---- Rotations from angles (radians unless said) ---------------------------------------------

// Overwrite the whole record with kind 5, the rotation about one axis, no translation and
// trailing floats 1.0.
void SetTransformToRotationX(vdk::GuestPtr<Transform> transform, float angle);
void SetTransformToRotationY(vdk::GuestPtr<Transform> transform, float angle);
void SetTransformToRotationZ(vdk::GuestPtr<Transform> transform, float angle);
// Kind 5 and the matrix Rz x Ry x Rx (about Z first); the trailing floats are not written.
void SetTransformToRotationXYZ(vdk::GuestPtr<Transform> transform, float angle_x, float angle_y,
                               float angle_z);
void RotateTransformX(vdk::GuestPtr<Transform> transform, float angle);
void RotateTransformY(vdk::GuestPtr<Transform> transform, float angle);
void RotateTransformZ(vdk::GuestPtr<Transform> transform, float angle);
// Replaces the rotation by three angles (X, Y, Z, in the library's angle unit), keeping scale
// and translation.
void SetTransformAngles(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<vdk::be_f32> angles);
// The three angles back (in the output unit) into out[0..2].
void GetTransformAngles(vdk::GuestPtr<vdk::be_f32> out, vdk::GuestPtr<Transform> transform);

// ---- Orthonormalisation ----------------------------------------------------------------------

void OrthonormalizeTransform(vdk::GuestPtr<Transform> transform);
// out = S x m, S a power series in (m mT - I) of at most n (capped at 10) terms moving m towards
// its nearest rotation; nothing is written when m's determinant is within the tolerance of 1.
// out may be m. A non-finite result raises the assertion and stays in out.
void OrthonormalizeMatrixBySeries(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix4> m, int32_t n);
// The series repair in place by kind; kinds 3 and 4 get their rows rebuilt from the scale, kind 8
// becomes kind 7.
void OrthonormalizeTransformBySeries(vdk::GuestPtr<Transform> transform);

// ---- Scaling ---------------------------------------------------------------------------------
// The scale is applied along the transform's own axes (row i by factor i); the translation never
// changes. A factor within the tolerance of 1 (for the replacing forms: all three) is a no-op
// (for the replacing forms: removes the scale).

void ScaleTransformUniform(vdk::GuestPtr<Transform> transform, float s);
void ScaleTransform(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> scale);
void SetTransformScaleUniform(vdk::GuestPtr<Transform> transform, float s);
void SetTransformScale(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> scale);

// ---- Axis-angle rotation ---------------------------------------------------------------------

void RotateTransformAxisAngle(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> axis,
                              float angle);
void RotateTransformAxisAngleWithTranslation(vdk::GuestPtr<Transform> transform,
                                             vdk::GuestPtr<Vector3> axis, float angle);

// ---- Transforms from quaternions -------------------------------------------------------------

// The rotation matrix of (x, y, z, w) taken as unit length (no normalisation), written whole.
void MatrixFromUnitQuaternion(vdk::GuestPtr<Matrix4> out, float x, float y, float z, float w);
// Kind 5, trailing floats 1.0, then the matrix of the quaternion (read after the trailing floats
// are written). The first takes the quaternion as unit length; the second normalises it.
void SetTransformFromUnitQuaternion(vdk::GuestPtr<Transform> transform,
                                    vdk::GuestPtr<Quaternion> quaternion);
void SetTransformFromQuaternionB(vdk::GuestPtr<Transform> transform,
                                 vdk::GuestPtr<Quaternion> quaternion);
// Kind 5 with the normalised quaternion's rotation and no translation; the quaternion is read
// before anything but the kind word is written, so it may be the transform's own trailing floats.
void SetTransformFromQuaternion(vdk::GuestPtr<Transform> transform,
                                vdk::GuestPtr<Quaternion> quaternion);
// Kind 8, matrix R diag(scale) RT with R the orientation's rotation, trailing floats the
// orientation.
void SetTransformFromOrientedScale(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> scale,
                                   vdk::GuestPtr<Quaternion> orientation);
// out[i][j] = sum_k b[i][k] a[j][k] over the 3x3 parts; column 3 (0, 0, 0, 1.0); out's
// translation row not written. out must not be a or b.
void MultiplyByTransposed3x3(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix4> a,
                             vdk::GuestPtr<Matrix4> b);

// ---- Comparison and the shared identity transform --------------------------------------------
// The element test: |a - b| < tolerance, strictly, on the single-precision difference; a NaN
// difference fails. The results are 1 or 0.

uint32_t MatricesNearlyEqual(vdk::GuestPtr<Matrix4> a, vdk::GuestPtr<Matrix4> b, float tolerance);
uint32_t TransformsNearlyEqual(vdk::GuestPtr<Transform> a, vdk::GuestPtr<Transform> b,
                               float tolerance);
// Allocates the shared identity transform (once, at the library's start-up) and keeps its
// address.
void CreateSharedIdentityTransform();
// 1 for kind 1, else the matrix compared with the shared identity's.
uint32_t TransformIsIdentity(vdk::GuestPtr<Transform> transform, float tolerance);
vdk::GuestPtr<Transform> SharedIdentityTransform();
void GetSharedIdentityTransform(vdk::GuestPtr<vdk::be_u32> out);
uint32_t IsSharedIdentityTransform(vdk::GuestPtr<Transform> transform);

// Exact comparisons (float equality).
uint32_t MatricesEqual(vdk::GuestPtr<Matrix4> a, vdk::GuestPtr<Matrix4> b);
uint32_t TransformsEqual(vdk::GuestPtr<Transform> a, vdk::GuestPtr<Transform> b);
uint32_t TransformsEqualIgnoringScale(vdk::GuestPtr<Transform> a, vdk::GuestPtr<Transform> b);

}  // namespace tavo::engine::transform

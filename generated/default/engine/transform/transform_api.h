// The transform library's core: what other subsystems call. Operations take the output first and
// the inputs after it; an output may be one of the inputs wherever the comment says so, and a
// name ending in NoAlias writes straight into an output that must differ from the inputs. A kind
// outside 1 to 8 raises the engine assertion (trap 22) and the operation then returns without
// writing its output, unless the comment says otherwise. All arithmetic is single precision, sums
// of products fused.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::transform {

struct Matrix3;    // transform_records.h
struct Matrix4;    // transform_records.h
struct Transform;  // transform_records.h
struct Vector3;    // transform_records.h
struct Vector4;    // transform_records.h

using vdk::guest::Entry;
using TransformPtr = vdk::GuestPtr<Transform>;
using Matrix4Ptr = vdk::GuestPtr<Matrix4>;
using Vector3Ptr = vdk::GuestPtr<Vector3>;
using Vector4Ptr = vdk::GuestPtr<Vector4>;

// ---- Guest entries ---------------------------------------------------------------------------

// Assigns the library's error-report module number when it is still 0xFF (module start-up).
inline constexpr Entry<0x8221BF18, void()> kRegisterTransformModule;

// Kind 1, the identity matrix and the trailing floats 1.0.
inline constexpr Entry<0x8221BF90, void(TransformPtr transform)> kSetTransformIdentity;

// out = point carried by the transform (translation included); out may be point.
inline constexpr Entry<0x8221C1E0, void(Vector3Ptr out, TransformPtr transform, Vector3Ptr point)>
    kTransformPoint;

// out = direction times the rotation and scale (no translation); out may be direction.
inline constexpr Entry<0x8221C2E0,
                       void(Vector3Ptr out, TransformPtr transform, Vector3Ptr direction)>
    kTransformDirection;

// out = direction turned by the rotation alone (no scale, no translation); out may be direction.
// Also known as RotateByTransform, RotateVectorByTransform and TransformNormal.
inline constexpr Entry<0x8221C380,
                       void(Vector3Ptr out, TransformPtr transform, Vector3Ptr direction)>
    kRotateDirection;

// out = the inverse of in; out may be in. A kind-7 input gives kind 8 with the quaternion of the
// inverse rotation in the trailing floats.
inline constexpr Entry<0x8221C470, void(TransformPtr out, TransformPtr in)> kInvertTransform;

// out(p) = outer(inner(p)): out.matrix = inner.matrix x outer.matrix, with the result kind chosen
// from the two kinds and reduced when the combined scale is uniform or unit. out may be either
// operand.
inline constexpr Entry<0x8221CBA0, void(TransformPtr out, TransformPtr outer, TransformPtr inner)>
    kMultiplyTransforms;

// The rotation and scale of inner followed by those of outer, with inner's translation row (the
// outer translation plays no part); out may be either operand. Also known as
// ApplyRotationToTransform (outer the rotation, inner and out the turned transform).
inline constexpr Entry<0x8221D270, void(TransformPtr out, TransformPtr outer, TransformPtr inner)>
    kMultiplyTransformsKeepTranslation;

// Adds offset to the translation, after the transform's rotation and scale; the identity becomes
// kind 2.
inline constexpr Entry<0x8221D8F8, void(TransformPtr transform, Vector3Ptr offset)>
    kTranslateTransform;

// out = the inverse of the rotation and translation of in, its scale taken as 1; out may be in. A
// kind-8 input records and clears error 5 and gives the identity. Also known as
// InvertTransformAlt, InvertTransformB and ComputeInverseTransform.
inline constexpr Entry<0x8221EF88, void(TransformPtr out, TransformPtr in)> kInvertRigidTransform;

// Replaces the rotation by nine floats (three rows), keeping scale and translation; the kind
// becomes 5, 6 or 7 by the scale the transform had (kind 8 stays 8).
inline constexpr Entry<0x822207C0, void(TransformPtr transform, vdk::GuestPtr<Matrix3> rotation)>
    kSetTransformRotation;

// out = direction times the upper-left 3x3 of the matrix (no translation); out may be direction.
// Also known as MultiplyVectorByMatrix3x3.
inline constexpr Entry<0x8221ACE8, void(Vector3Ptr out, Matrix4Ptr matrix, Vector3Ptr direction)>
    kTransformDirectionByMatrix;

// ---- Functions without a known guest entry ---------------------------------------------------
// Called directly. Each is also the body the entries above run.

void RegisterTransformModule();
void SetTransformIdentity(TransformPtr transform);
void TransformPoint(Vector3Ptr out, TransformPtr transform, Vector3Ptr point);
// The same for count packed points; kind 1 with out == points writes nothing.
void TransformPoints(Vector3Ptr out, TransformPtr transform, Vector3Ptr points, uint32_t count);
void TransformDirection(Vector3Ptr out, TransformPtr transform, Vector3Ptr direction);
void TransformDirectionByMatrix(Vector3Ptr out, Matrix4Ptr matrix, Vector3Ptr direction);
void TranslateTransform(TransformPtr transform, Vector3Ptr offset);

void MultiplyTransforms(TransformPtr out, TransformPtr outer, TransformPtr inner);
// out = b x a (b applied first, then a) on the 3x3 parts and translations; column 3 of the result
// is (0, 0, 0, 1). out may be a or b.
void MultiplyMatrices(Matrix4Ptr out, Matrix4Ptr a, Matrix4Ptr b);
void MultiplyMatricesNoAlias(Matrix4Ptr out, Matrix4Ptr a, Matrix4Ptr b);
// out = v x m with all four rows and columns; out may be v but must not overlap m.
void TransformVector4(Vector4Ptr out, Matrix4Ptr m, Vector4Ptr v);
void TransformVector4NoAlias(Vector4Ptr out, Matrix4Ptr m, Vector4Ptr v);
// |s0 - s1| < tolerance and |s0 - s2| < tolerance.
bool IsUniformScale(Vector3Ptr scale);

// The statistics of the kind reductions composition makes (nothing in the game reads them).
struct KindReductionStats {
  uint32_t reductions;  // kind reductions made
  uint32_t passes;      // reduction passes run
};
KindReductionStats TransformKindStats();        // MultiplyTransforms
KindReductionStats KeepTranslationKindStats();  // MultiplyTransformsKeepTranslation

// Finds the kind of a transform from its matrix: writes the kind word and the trailing floats and
// snaps a near-identity 3x3 part to the exact identity.
void DeriveTransformKind(TransformPtr transform);
// The matrix from three axis rows and a translation, then DeriveTransformKind.
void SetTransformFromMatrix3(TransformPtr out, vdk::GuestPtr<Matrix3> rows, Vector3Ptr translation);

void InvertTransform(TransformPtr out, TransformPtr in);
// As InvertTransform, but a kind-7 input leaves the trailing floats of out unwritten.
void InvertTransformNoQuaternion(TransformPtr out, TransformPtr in);
void InvertRigidTransform(TransformPtr out, TransformPtr in);

// dst = (-src.x, -src.y, -src.z, 1.0) with exact sign flips; asserts src.w == 1.0. dst may be src.
void NegateTranslationRow(Vector4Ptr dst, Vector4Ptr src);
// dst's 3x3 part = the transpose of src's; dst may be src (then only the 3x3 part changes).
void TransposeRotation(Matrix4Ptr dst, Matrix4Ptr src);
// dst = (v.xyz x the 3x3 part of m, 1.0); dst may be v or row 3 of m.
void RotateTranslationRow(Vector4Ptr dst, Matrix4Ptr m, Vector4Ptr v);
// dst row i = src row i x v[i] on the 3x3 part, column 3 zero, row 3 copied; dst may be src.
void ScaleMatrixRows(Matrix4Ptr dst, Vector3Ptr v, Matrix4Ptr src);
// dst = the affine inverse of src (cofactors, no singularity test); dst must not be src.
void InvertAffineMatrix(Matrix4Ptr dst, Matrix4Ptr src);
// The quaternion of the 3x3 part of m, written to four floats.
void QuaternionFromMatrix(Matrix4Ptr m, vdk::GuestPtr<vdk::be_f32> x, vdk::GuestPtr<vdk::be_f32> y,
                          vdk::GuestPtr<vdk::be_f32> z, vdk::GuestPtr<vdk::be_f32> w);
// QuaternionFromMatrix for callers on the host side.
struct QuaternionValue {
  float x, y, z, w;
};
QuaternionValue MatrixQuaternion(Matrix4Ptr m);

void MultiplyTransformsKeepTranslation(TransformPtr out, TransformPtr outer, TransformPtr inner);

void SetTransformRotation(TransformPtr transform, vdk::GuestPtr<Matrix3> rotation);
// The same with the rotation in rows 0 to 2 of a Matrix4 (all four elements of each); for kind 8
// the matrix's translation row takes part in the product.
void SetTransformRotationMatrix4(TransformPtr transform, Matrix4Ptr matrix);

// The rotation matrix of a quaternion (normalised first), written whole.
void MatrixFromQuaternion(Matrix4Ptr out, float x, float y, float z, float w);
// Sixteen raw words, in increasing order.
void CopyMatrix4(Matrix4Ptr dst, Matrix4Ptr src);
// out = the rotation and translation of in (kind 1, 2 or 5); out may be in.
void StripTransformScale(TransformPtr out, TransformPtr in);
void RotateDirection(Vector3Ptr out, TransformPtr transform, Vector3Ptr direction);

}  // namespace tavo::engine::transform

// The transform library's vector and matrix primitives: building, adding, subtracting and
// multiplying vectors, their length and finiteness tests, and operations on bare Matrix4 values.
// Every Vector4 these write has w = 1.0; the arithmetic inputs are read as Vector3. None of them
// raises the engine assertion except where its comment says so. Single precision, each result
// rounded once, sums of products fused.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::engine::transform {

// ---- Vectors ---------------------------------------------------------------------------------
// out = (a op b, 1.0) component by component (x, y, z in that order); out may be a or b.
void AddVectors(vdk::GuestPtr<Vector4> out, vdk::GuestPtr<Vector3> a, vdk::GuestPtr<Vector3> b);
void SubtractVectors(vdk::GuestPtr<Vector4> out, vdk::GuestPtr<Vector3> a,
                     vdk::GuestPtr<Vector3> b);
void MultiplyVectors(vdk::GuestPtr<Vector4> out, vdk::GuestPtr<Vector3> a,
                     vdk::GuestPtr<Vector3> b);
// out = (s, s, s, 1.0), (x, y, z, 1.0), (0, 0, 0, 1.0) and the unit axes with w = 1.0.
void SplatVector(vdk::GuestPtr<Vector4> out, float s);
void SetVector(vdk::GuestPtr<Vector4> out, float x, float y, float z);
void ZeroVector(vdk::GuestPtr<Vector4> out);
void UnitVectorX(vdk::GuestPtr<Vector4> out);
void UnitVectorY(vdk::GuestPtr<Vector4> out);
void UnitVectorZ(vdk::GuestPtr<Vector4> out);
// sqrt(x*x + y*y + z*z), the sum fused from x*x on. VectorMagnitude is the same operation.
float VectorLength(vdk::GuestPtr<Vector3> v);
float VectorMagnitude(vdk::GuestPtr<Vector3> v);
// 1 when x, y and z are +0.0 or -0.0 (bit patterns; w is not read), else 0.
uint32_t IsZeroVector(vdk::GuestPtr<Vector3> v);
// 1 unless the exponent field is all ones (an infinity or a NaN).
uint32_t IsFiniteFloat(float f);
// 1 when x, y, z and w are all finite, tested in that order.
uint32_t IsFiniteVector4(vdk::GuestPtr<Vector4> v);

// ---- Matrices --------------------------------------------------------------------------------
// The 4x4 identity, written in index order.
void SetMatrix4Identity(vdk::GuestPtr<Matrix4> out);
// Rows 0 to 2 of the identity; row 3 not written.
void SetMatrixTopRowsIdentity(vdk::GuestPtr<Matrix4> out);
// The first twelve words of in copied raw; row 3 of out not written.
void CopyMatrixTopRows(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix4> in);
// Rows (in(r,0), in(r,1), in(r,2), 1.0) and row 3 (0, 0, 0, 1.0); out must not overlap in.
void Matrix4From3x3(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix3> in);
// The 3x3 part of in, raw.
void Matrix3x3From4(vdk::GuestPtr<Matrix3> out, vdk::GuestPtr<Matrix4> in);
// Swaps the 3x3 part's off-diagonal pairs (m01/m10, m02/m20, m12/m21).
void TransposeRotationInPlace(vdk::GuestPtr<Matrix4> m);
// out's 3x3 part = in's transposed; column 3 of rows 0 to 2 and row 3 copied. out must not be in.
void TransposeRotationNoAlias(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix4> in);
// As TransposeRotationNoAlias with column 3 of rows 0 to 2 set to 0.0.
void TransposeRotationZeroColumn(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix4> in);
// out row r = (s*in[r][0], s*in[r][1], s*in[r][2], 1.0) for rows 0 to 2; row 3 of out not
// written; out may be in.
void ScaleMatrixRowsUniform(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix4> in, float s);
// out's 3x3 part = a's +/- b's; column 3 of rows 0 to 2 = 0.0, row 3 = (0, 0, 0, 1); out may be
// a or b.
void AddMatrices3x3(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix4> a, vdk::GuestPtr<Matrix4> b);
void SubtractMatrices3x3(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix4> a,
                         vdk::GuestPtr<Matrix4> b);
// out = v x the 3x3 part of m; out must not be v.
void TransformDirectionByMatrixNoAlias(vdk::GuestPtr<Vector3> out, vdk::GuestPtr<Matrix4> m,
                                       vdk::GuestPtr<Vector3> v);
// out = (v.xyz x the 3x3 part of m, 1.0); out must not be v.
void RotateTranslationRowNoAlias(vdk::GuestPtr<Vector4> out, vdk::GuestPtr<Matrix4> m,
                                 vdk::GuestPtr<Vector4> v);
// out = b x a over all four rows and columns (b applied first); out must not be a or b.
void MultiplyMatricesFullNoAlias(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix4> a,
                                 vdk::GuestPtr<Matrix4> b);
// The same product; out may be a or b (then built in a temporary and copied).
void MultiplyMatricesFull(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix4> a,
                          vdk::GuestPtr<Matrix4> b);
// 1 when all sixteen elements are finite (IsFiniteVector4 on rows 0 to 3).
uint32_t IsFiniteMatrix4(vdk::GuestPtr<Matrix4> m);

}  // namespace tavo::engine::transform

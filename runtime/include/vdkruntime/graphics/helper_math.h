// The graphics helper library's matrix and vector routines, in single precision.
//
// Conventions (as the renderer's callers use them): 4x4 matrices are row-major, points are row
// vectors multiplied on the left (p' = p x M, the translation in row 3), and a product A x B
// applies A first. Every operation rounds each step to single precision; the sums of products are
// chains of fused multiply-adds (vdk::ppc::MultiplyAddSingle), in the order each routine's
// comment gives, so results are the same bits on every host.
//
// Two forms of each routine: the host form on plain values, and the guest form on records in
// guest memory (big-endian floats), which returns the output's address as the library does (0
// for a refused inverse). Outputs of the guest forms may alias their inputs.
#pragma once

#include <cstdint>
#include <optional>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace vdk::graphics {

struct Matrix4 {
  float m[4][4];
};
struct Vec3 {
  float x, y, z;
};
struct Vec4 {
  float x, y, z, w;
};

// Guest records: 16 floats row by row; three and four floats.
struct MatrixRecord {
  vdk::be_f32 m[4][4];
};
VDK_RECORD_SIZE(MatrixRecord, 64);
struct Vec3Record {
  vdk::be_f32 x, y, z;
};
VDK_RECORD_SIZE(Vec3Record, 12);
struct Vec4Record {
  vdk::be_f32 x, y, z, w;
};
VDK_RECORD_SIZE(Vec4Record, 16);

using MatrixPtr = vdk::GuestPtr<MatrixRecord>;
using Vec3Ptr = vdk::GuestPtr<Vec3Record>;
using Vec4Ptr = vdk::GuestPtr<Vec4Record>;

// ---- Host forms --------------------------------------------------------------------------------

// a x b: element (i, j) = a(i,0)b(0,j), then + a(i,1)b(1,j), + a(i,2)b(2,j), + a(i,3)b(3,j), each
// addition fused with its product.
Matrix4 MatrixMultiply(const Matrix4& a, const Matrix4& b);

// The general inverse by cofactors: the twelve 2x2 minors of rows 0-1 and rows 2-3, the
// determinant from them, then each cofactor divided by the determinant (one division per
// element). A determinant of exactly zero (either sign) gives no result; a NaN or infinite one is
// used as it is. determinant, when given, receives it in every case.
std::optional<Matrix4> MatrixInverse(const Matrix4& m, float* determinant = nullptr);

Matrix4 MatrixTranspose(const Matrix4& m);

// Left-handed view matrix: z = normalise(at - eye), x = normalise(up x z), y = z x x; rows 0 to 2
// hold the axes as columns, row 3 = (-x.eye, -y.eye, -z.eye, 1).
Matrix4 MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);

// Left-handed off-centre orthographic projection onto x, y in -1..1 and depth in 0..1:
// diagonal 2/(r-l), 2/(t-b), 1/(zf-zn), 1; row 3 = ((l+r)/(l-r), (t+b)/(b-t), zn/(zn-zf), 1).
Matrix4 MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float near_z,
                               float far_z);

// (x, y, z, 1) x m: each column c = m(3,c), + x m(0,c), + y m(1,c), + z m(2,c), fused.
Vec4 Vec3Transform(const Vec3& v, const Matrix4& m);
// Vec3Transform with x, y and z divided by w (one IEEE division each; w = 0 gives infinities).
Vec3 Vec3TransformCoord(const Vec3& v, const Matrix4& m);
// v / |v|, with |v|^2 = x x, + y y, + z z (fused) and one division per component; a zero vector
// stays zero (no NaN).
Vec3 Vec3Normalize(const Vec3& v);

Vec3 Vec3Cross(const Vec3& a, const Vec3& b);  // a.y b.z - a.z b.y ... (the subtraction fused)
float Vec3Dot(const Vec3& a, const Vec3& b);   // x x, + y y, + z z (fused)

// ---- Guest forms -------------------------------------------------------------------------------

Matrix4 LoadMatrix(MatrixPtr m);
void StoreMatrix(MatrixPtr out, const Matrix4& m);
Vec3 LoadVec3(Vec3Ptr v);
void StoreVec3(Vec3Ptr out, const Vec3& v);

uint32_t MatrixMultiply(MatrixPtr out, MatrixPtr a, MatrixPtr b);
// determinant may be 0 (not wanted). A zero determinant leaves out unwritten and returns 0.
uint32_t MatrixInverse(MatrixPtr out, uint32_t determinant, MatrixPtr m);
// Moves the sixteen words (NaN payloads kept); out may be m.
uint32_t MatrixTranspose(MatrixPtr out, MatrixPtr m);
uint32_t MatrixLookAtLH(MatrixPtr out, Vec3Ptr eye, Vec3Ptr at, Vec3Ptr up);
uint32_t MatrixOrthoOffCenterLH(MatrixPtr out, float left, float right, float bottom, float top,
                                float near_z, float far_z);
uint32_t Vec3Transform(Vec4Ptr out, Vec3Ptr v, MatrixPtr m);
uint32_t Vec3TransformCoord(Vec3Ptr out, Vec3Ptr v, MatrixPtr m);
uint32_t Vec3Normalize(Vec3Ptr out, Vec3Ptr v);

}  // namespace vdk::graphics

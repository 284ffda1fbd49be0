// The graphics helper library's matrix and vector routines (vdkruntime/graphics/helper_math.h).
#include <cmath>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/helper_math.h>

namespace vdk::graphics {
namespace {

// One fused step of a sum of products, rounded to single: t + a b and t - a b.
float AddProduct(float t, float a, float b) {
  // The fused form takes its addend last, so t moves to the third place: t = 1, a = 2, b = 3 gives
  // 2 * 3 + 1 = 7.
  return static_cast<float>(vdk::ppc::MultiplyAddSingle(a, b, t));
}
float SubtractProduct(float t, float a, float b) {
  // The operation computes -(a b - t), which is t - a b: t = 10, a = 2, b = 3 gives -(6 - 10) = 4.
  return static_cast<float>(vdk::ppc::NegativeMultiplySubtractSingle(a, b, t));
}
// a b - c d: the second product rounded, the first fused with the subtraction.
float Minor(float a, float b, float c, float d) {
  // The two products are not interchangeable: c * d is rounded to float before the subtraction and
  // a * b is not, so swapping the pairs and negating can change the last bit.
  return static_cast<float>(vdk::ppc::MultiplySubtractSingle(a, b, c * d));
}

}  // namespace

// ---- Host forms --------------------------------------------------------------------------------

Matrix4 MatrixMultiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 out;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Row i of a times column j of b. The first product is rounded on its own and the other
      // three are fused in column order; another order can round differently.
      float t = a.m[i][0] * b.m[0][j];
      t = AddProduct(t, a.m[i][1], b.m[1][j]);
      t = AddProduct(t, a.m[i][2], b.m[2][j]);
      out.m[i][j] = AddProduct(t, a.m[i][3], b.m[3][j]);
    }
  }
  return out;
}

// Inverts through cofactors built from 2x2 minors. The determinant, if asked for, is stored before
// the test for zero, so the caller gets it for a singular matrix too.
std::optional<Matrix4> MatrixInverse(const Matrix4& m, float* determinant) {
  const auto& a = m.m;
  // Minors of rows 0 and 1 (s) and of rows 2 and 3 (c), by column pair.
  const float s0 = Minor(a[0][0], a[1][1], a[1][0], a[0][1]);
  // The digit numbers the column pair: 0 is columns 0 and 1, 1 is 0 and 2, 2 is 0 and 3, 3 is 1
  // and 2, 4 is 1 and 3, 5 is 2 and 3.
  const float s1 = Minor(a[0][0], a[1][2], a[1][0], a[0][2]);
  const float s2 = Minor(a[0][0], a[1][3], a[1][0], a[0][3]);
  const float s3 = Minor(a[0][1], a[1][2], a[1][1], a[0][2]);
  const float s4 = Minor(a[0][1], a[1][3], a[1][1], a[0][3]);
  const float s5 = Minor(a[0][2], a[1][3], a[1][2], a[0][3]);
  const float c5 = Minor(a[2][2], a[3][3], a[3][2], a[2][3]);
  const float c4 = Minor(a[2][1], a[3][3], a[3][1], a[2][3]);
  const float c3 = Minor(a[2][1], a[3][2], a[3][1], a[2][2]);
  const float c2 = Minor(a[2][0], a[3][3], a[3][0], a[2][3]);
  const float c1 = Minor(a[2][0], a[3][2], a[3][0], a[2][2]);
  const float c0 = Minor(a[2][0], a[3][1], a[3][0], a[2][1]);

  // Each s minor meets the c minor of the two other columns, so the digits of a pair add up to 5.
  // For the diagonal 1, 2, 3, 4 only s0 = 2 and c5 = 12 are not zero, and det is 24.
  float det = s0 * c5;
  det = SubtractProduct(det, s1, c4);
  det = AddProduct(det, s2, c3);
  det = AddProduct(det, s3, c2);
  det = SubtractProduct(det, s4, c1);
  det = AddProduct(det, s5, c0);
  if (determinant != nullptr) *determinant = det;
  // Only an exact zero counts as singular; a tiny or NaN determinant goes on to the divisions.
  if (det == 0.0f) return std::nullopt;

  // Each cofactor: a first product (negated where the cofactor starts with a minus), then one
  // fused subtraction and one fused addition, or the reverse.
  const auto plus = [det](float a0, float b0, float a1, float b1, float a2, float b2) {
    return AddProduct(SubtractProduct(a0 * b0, a1, b1), a2, b2) / det;
  };
  const auto minus = [det](float a0, float b0, float a1, float b1, float a2, float b2) {
    // Not the same as negating plus: terms that cancel leave +0 here before the division, where a
    // negated sum would leave -0.
    return SubtractProduct(AddProduct(-(a0 * b0), a1, b1), a2, b2) / det;
  };
  Matrix4 out;
  auto& r = out.m;
  // The cofactors are stored transposed: r[i][j] leaves out row j and column i of the input.
  // Columns 0 and 1 of the result therefore use the c minors, columns 2 and 3 the s minors. With
  // the diagonal 1, 2, 3, 4, r[0][0] is 2 * 12 / 24 = 1.
  r[0][0] = plus(a[1][1], c5, a[1][2], c4, a[1][3], c3);
  r[0][1] = minus(a[0][1], c5, a[0][2], c4, a[0][3], c3);
  r[0][2] = plus(a[3][1], s5, a[3][2], s4, a[3][3], s3);
  r[0][3] = minus(a[2][1], s5, a[2][2], s4, a[2][3], s3);
  r[1][0] = minus(a[1][0], c5, a[1][2], c2, a[1][3], c1);
  r[1][1] = plus(a[0][0], c5, a[0][2], c2, a[0][3], c1);
  r[1][2] = minus(a[3][0], s5, a[3][2], s2, a[3][3], s1);
  r[1][3] = plus(a[2][0], s5, a[2][2], s2, a[2][3], s1);
  r[2][0] = plus(a[1][0], c4, a[1][1], c2, a[1][3], c0);
  r[2][1] = minus(a[0][0], c4, a[0][1], c2, a[0][3], c0);
  r[2][2] = plus(a[3][0], s4, a[3][1], s2, a[3][3], s0);
  r[2][3] = minus(a[2][0], s4, a[2][1], s2, a[2][3], s0);
  r[3][0] = minus(a[1][0], c3, a[1][1], c1, a[1][2], c0);
  r[3][1] = plus(a[0][0], c3, a[0][1], c1, a[0][2], c0);
  r[3][2] = minus(a[3][0], s3, a[3][1], s1, a[3][2], s0);
  r[3][3] = plus(a[2][0], s3, a[2][1], s1, a[2][2], s0);
  return out;
}

Matrix4 MatrixTranspose(const Matrix4& m) {
  Matrix4 out;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j)
      out.m[i][j] = m.m[j][i];
  }
  return out;
}

float Vec3Dot(const Vec3& a, const Vec3& b) {
  return AddProduct(AddProduct(a.x * b.x, a.y, b.y), a.z, b.z);
}

Vec3 Vec3Cross(const Vec3& a, const Vec3& b) {
  // Each component is a Minor, so its second product is the rounded one, and swapping a and b need
  // not give the exact negative.
  return {Minor(a.y, b.z, a.z, b.y), Minor(a.z, b.x, a.x, b.z), Minor(a.x, b.y, a.y, b.x)};
}

Vec3 Vec3Normalize(const Vec3& v) {
  // The squares can leave the float range: a vector of components near 1e-30 has length 0 and
  // comes back as zero.
  const float length = std::sqrt(Vec3Dot(v, v));
  if (length == 0.0f) return {0.0f, 0.0f, 0.0f};  // a NaN length goes on and gives NaN
  return {v.x / length, v.y / length, v.z / length};
}

// The z axis points from eye to at, x is up cross z, and y needs no normalizing, because z and x
// are perpendicular unit vectors. If eye equals at, z is zero and, for a finite up, so are x and
// y.
Matrix4 MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
  const Vec3 z = Vec3Normalize({at.x - eye.x, at.y - eye.y, at.z - eye.z});
  const Vec3 x = Vec3Normalize(Vec3Cross(up, z));
  const Vec3 y = Vec3Cross(z, x);
  // The axes are columns and the last row moves eye to the origin, for vectors multiplied from the
  // left. Eye (0, 0, -5) looking at the origin with up (0, 1, 0) gives the unit axes and a last
  // row of (0, 0, 5, 1).
  return {{{x.x, y.x, z.x, 0.0f},
           {x.y, y.y, z.y, 0.0f},
           {x.z, y.z, z.z, 0.0f},
           {-Vec3Dot(x, eye), -Vec3Dot(y, eye), -Vec3Dot(z, eye), 1.0f}}};
}

Matrix4 MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float near_z,
                               float far_z) {
  // Maps left and right to -1 and 1, bottom and top likewise, and near_z and far_z to 0 and 1. For
  // left 0 and right 4 the scale is 0.5 and the offset -1, so x = 4 lands on 1. Equal bounds
  // divide by zero; nothing here checks for them.
  return {{{2.0f / (right - left), 0.0f, 0.0f, 0.0f},
           {0.0f, 2.0f / (top - bottom), 0.0f, 0.0f},
           {0.0f, 0.0f, 1.0f / (far_z - near_z), 0.0f},
           {(left + right) / (left - right), (top + bottom) / (bottom - top),
            near_z / (near_z - far_z), 1.0f}}};
}

Vec4 Vec3Transform(const Vec3& v, const Matrix4& m) {
  float out[4];
  for (int c = 0; c < 4; ++c) {
    // v is a row vector with an implied w of 1, so the sum starts from row 3 itself and all three
    // products are fused.
    float t = AddProduct(m.m[3][c], v.x, m.m[0][c]);
    t = AddProduct(t, v.y, m.m[1][c]);
    out[c] = AddProduct(t, v.z, m.m[2][c]);
  }
  return {out[0], out[1], out[2], out[3]};
}

Vec3 Vec3TransformCoord(const Vec3& v, const Matrix4& m) {
  const Vec4 p = Vec3Transform(v, m);
  // The division by w is unchecked, so w = 0 gives infinities or NaN.
  return {p.x / p.w, p.y / p.w, p.z / p.w};
}

// ---- Guest forms -------------------------------------------------------------------------------

Matrix4 LoadMatrix(MatrixPtr m) {
  Matrix4 out;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j)
      out.m[i][j] = m->m[i][j];
  }
  return out;
}

void StoreMatrix(MatrixPtr out, const Matrix4& m) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j)
      out->m[i][j] = m.m[i][j];
  }
}

Vec3 LoadVec3(Vec3Ptr v) {
  return {v->x, v->y, v->z};
}

void StoreVec3(Vec3Ptr out, const Vec3& v) {
  out->x = v.x;
  out->y = v.y;
  out->z = v.z;
}

uint32_t MatrixMultiply(MatrixPtr out, MatrixPtr a, MatrixPtr b) {
  // Both inputs are copied to the host before out is written, so out may be a or b.
  StoreMatrix(out, MatrixMultiply(LoadMatrix(a), LoadMatrix(b)));
  return out.address();
}

// For a singular matrix out keeps its contents and the result is 0, while the determinant is still
// written. A determinant address of 0 means the caller does not want it.
uint32_t MatrixInverse(MatrixPtr out, uint32_t determinant, MatrixPtr m) {
  float det = 0.0f;
  const std::optional<Matrix4> inverse = MatrixInverse(LoadMatrix(m), &det);
  if (determinant != 0) vdk::guest::At<vdk::be_f32>(determinant) = det;
  if (!inverse) return 0;
  StoreMatrix(out, *inverse);
  return out.address();
}

uint32_t MatrixTranspose(MatrixPtr out, MatrixPtr m) {
  // Works on 32-bit words instead of floats, so every bit pattern, NaNs included, arrives
  // unchanged. The full copy allows out to be m.
  const auto words = m.As<vdk::be_u32>();
  uint32_t copy[16];
  for (int k = 0; k < 16; ++k)
    copy[k] = words[k];
  const auto target = out.As<vdk::be_u32>();
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j)
      target[4 * i + j] = copy[4 * j + i];
  }
  return out.address();
}

uint32_t MatrixLookAtLH(MatrixPtr out, Vec3Ptr eye, Vec3Ptr at, Vec3Ptr up) {
  StoreMatrix(out, MatrixLookAtLH(LoadVec3(eye), LoadVec3(at), LoadVec3(up)));
  return out.address();
}

uint32_t MatrixOrthoOffCenterLH(MatrixPtr out, float left, float right, float bottom, float top,
                                float near_z, float far_z) {
  StoreMatrix(out, MatrixOrthoOffCenterLH(left, right, bottom, top, near_z, far_z));
  return out.address();
}

uint32_t Vec3Transform(Vec4Ptr out, Vec3Ptr v, MatrixPtr m) {
  // The result is complete before the first store, so out may overlap v or m; it takes four
  // floats, one more than v holds.
  const Vec4 p = Vec3Transform(LoadVec3(v), LoadMatrix(m));
  out->x = p.x;
  out->y = p.y;
  out->z = p.z;
  out->w = p.w;
  return out.address();
}

uint32_t Vec3TransformCoord(Vec3Ptr out, Vec3Ptr v, MatrixPtr m) {
  StoreVec3(out, Vec3TransformCoord(LoadVec3(v), LoadMatrix(m)));
  return out.address();
}

uint32_t Vec3Normalize(Vec3Ptr out, Vec3Ptr v) {
  StoreVec3(out, Vec3Normalize(LoadVec3(v)));
  return out.address();
}

}  // namespace vdk::graphics

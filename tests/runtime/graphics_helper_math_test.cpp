// The helper library's matrix and vector routines: conventions, exact single-precision results
// (fused sums in the documented order), and the guest forms on big-endian records.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/helper_math.h>

#include "support/guest_test.h"

namespace {

namespace gfx = vdk::graphics;

// Float equality treats 0.0f and -0.0f as equal, so exact results are compared as words:
// 0x80000000 and 0 then differ, and the expected tables below rely on that.
uint32_t Bits(float value) {
  return std::bit_cast<uint32_t>(value);
}
float FromBits(uint32_t bits) {
  return std::bit_cast<float>(bits);
}

// The expected words run row by row: k = 14 is m[3][2], the z translation. The array parameter
// rejects a list longer than 16, but a shorter one compiles and is filled up with zeros. EXPECT
// rather than ASSERT lets one run report each element that differs.
void ExpectMatrixBits(const gfx::Matrix4& m, const uint32_t (&expected)[16]) {
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(Bits(m.m[k / 4][k % 4]), expected[k]) << "element " << k / 4 << "," << k % 4;
  }
}

// Takes the elements row by row, so a translation is written as elements 12 to 14. As above, a
// list that is too short silently ends in zeros.
gfx::Matrix4 FromRows(const float (&e)[16]) {
  gfx::Matrix4 m;
  for (int k = 0; k < 16; ++k)
    m.m[k / 4][k % 4] = e[k];
  return m;
}

// A rotation of (0.8, 0.6) in the x-y plane, z scaled by 2, translation (3, -1, 0.5).
const gfx::Matrix4 kRotScaleMove =
    FromRows({0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 2, 0, 3, -1, 0.5f, 1});
// A general matrix with a non-trivial column 3.
const gfx::Matrix4 kGeneral =
    FromRows({1.5f, 0.25f, 0.1f, 0, 0.3f, 2, 0, 1, 0, 0.7f, 1, 0, 5, 6, 7, 1});

// Points are row vectors: p x (a x b) applies a and then b, which is why the translation sits in
// row 3. Using the same pair in both orders makes swapped operands show up.
TEST(GraphicsHelperMath, MultiplyAppliesTheLeftMatrixFirst) {
  // Scale by 2, then move by (1, 2, 3): the point (1, 1, 1) lands on (3, 4, 5).
  const gfx::Matrix4 scale = FromRows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
  const gfx::Matrix4 move = FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
  const gfx::Vec4 p = gfx::Vec3Transform({1, 1, 1}, gfx::MatrixMultiply(scale, move));
  EXPECT_EQ(p.x, 3.0f);
  EXPECT_EQ(p.y, 4.0f);
  EXPECT_EQ(p.z, 5.0f);
  EXPECT_EQ(p.w, 1.0f);
  const gfx::Vec4 q = gfx::Vec3Transform({1, 1, 1}, gfx::MatrixMultiply(move, scale));
  EXPECT_EQ(q.x, 4.0f);  // moved first: (2, 3, 4) scaled
  EXPECT_EQ(q.z, 8.0f);
}

TEST(GraphicsHelperMath, ProductsAreFusedSumsInSinglePrecision) {
  // x = 1 + 2^-12: x*x - 1 is 2^-11 + 2^-24 when the product is not rounded first (2^-11 if it
  // were), so the fused chain keeps the low bit.
  const float x = 1.0f + 0x1p-12f;
  // Row 0 of a times column 0 of b gives 1 * -1 + x * x + 0 + 0. The order counts as much as the
  // fusing: if x * x were the first product, it would be rounded before the -1 joined it and the
  // 2^-24 would be lost.
  const gfx::Matrix4 a = FromRows({1, x, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  const gfx::Matrix4 b = FromRows({-1, 0, 0, 0, x, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  EXPECT_EQ(gfx::MatrixMultiply(a, b).m[0][0], 0x1p-11f + 0x1p-24f);
  EXPECT_EQ(gfx::Vec3Dot({1, x, 0}, {-1, x, 0}), 0x1p-11f + 0x1p-24f);

  // Row 3, column 0 as an example: 3 * 1.5 - 1 * 0.3 + 0.5 * 0 + 1 * 5 = 9.2, which is 0x41133333.
  // The last element is -1 + 1, an exact positive zero.
  ExpectMatrixBits(gfx::MatrixMultiply(kRotScaleMove, kGeneral),
                   {0x3FB0A3D8, 0x3FB33334, 0x3DA3D70B, 0x3F19999A, 0xBF28F5C3, 0x3FB9999A,
                    0xBD75C290, 0x3F4CCCCD, 0x00000000, 0x3FB33333, 0x40000000, 0x00000000,
                    0x41133333, 0x40A33333, 0x40F9999A, 0x00000000});
  // The input has an implied w of 1, so the translation row is added in. Column 3 of kGeneral then
  // makes w = 0.2 * 1 + 1 = 1.2, and Vec3Transform returns it without dividing x, y and z by it.
  const gfx::Vec4 p = gfx::Vec3Transform({0.1f, 0.2f, 0.3f}, kGeneral);
  EXPECT_EQ(Bits(p.x), 0x40A6B852u);
  EXPECT_EQ(Bits(p.y), 0x40D451ECu);
  EXPECT_EQ(Bits(p.z), 0x40E9EB86u);
  EXPECT_EQ(Bits(p.w), 0x3F99999Au);
}

TEST(GraphicsHelperMath, InverseByCofactors) {
  float det = 0;
  // The determinant is (0.8 * 0.8 + 0.6 * 0.6) * 2 = 2. The inverse holds the transposed rotation,
  // 0.5 for z, and the translation taken back through both: x = -(3 * 0.8 - 1 * 0.6) = -1.8, which
  // is 0xBFE66666.
  const auto inverse = gfx::MatrixInverse(kRotScaleMove, &det);
  ASSERT_TRUE(inverse.has_value());
  EXPECT_EQ(det, 2.0f);
  // The zeros keep the signs of their fused sums.
  ExpectMatrixBits(*inverse, {0x3F4CCCCD, 0xBF19999A, 0, 0x80000000, 0x3F19999A, 0x3F4CCCCD,
                              0x80000000, 0, 0x80000000, 0, 0x3F000000, 0x80000000, 0xBFE66666,
                              0x40266667, 0xBE800000, 0x3F800000});

  // Column 3 of kGeneral is not (0, 0, 0, 1), so a shortcut that inverts only the 3 x 3 part and
  // the translation would fail here although it could pass the case above.
  const auto general = gfx::MatrixInverse(kGeneral, &det);
  ASSERT_TRUE(general.has_value());
  EXPECT_EQ(Bits(det), 0x400C8B42u);
  ExpectMatrixBits(
      *general, {0x3ED1D609, 0xBDA7DE6F, 0xBF1D6088, 0x3DA7DE6F, 0x4008F9F1, 0x3F2EDD09, 0x4092281C,
                 0xBF2EDD09, 0xBFBFC452, 0xBEF4CF0C, 0xC00C9E8C, 0x3EF4CF0C, 0xC08CE928, 0xBEAEDD0D,
                 0xC10F34B2, 0x3FABB743});
}

TEST(GraphicsHelperMath, InverseTimesMatrixIsTheIdentity) {
  // Whatever the rounding, m x inverse(m) is the identity within single-precision error.
  const gfx::Matrix4 skewed =
      FromRows({2, -1, 0.5f, 0.25f, 0.3f, 1.5f, -2, 0, 1, 0.7f, 3, -0.5f, 4, -6, 2.5f, 1});
  for (const gfx::Matrix4& m : {kRotScaleMove, kGeneral, skewed}) {
    // The determinant pointer is optional and left out here.
    const auto inverse = gfx::MatrixInverse(m);
    ASSERT_TRUE(inverse.has_value());
    // Both orders are checked because each combines different rounded elements, so one product can
    // be close to the identity while the other drifts further.
    for (const gfx::Matrix4& p :
         {gfx::MatrixMultiply(m, *inverse), gfx::MatrixMultiply(*inverse, m)}) {
      for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
          EXPECT_NEAR(p.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f) << i << j;
      }
    }
  }
}

TEST(GraphicsHelperMath, SingularMatricesHaveNoInverse) {
  const struct {
    const char* name;
    gfx::Matrix4 m;
  } cases[] = {
      {"zero row", FromRows({1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
      {"equal rows", FromRows({1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1})},
      {"all zero", FromRows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
  };
  for (const auto& c : cases) {
    // Starting from 5 shows that the determinant is written on failure too. It is compared with
    // exact zero: the terms of the two equal rows have to cancel without a remainder.
    float det = 5.0f;
    EXPECT_FALSE(gfx::MatrixInverse(c.m, &det).has_value()) << c.name;
    EXPECT_EQ(det, 0.0f) << c.name;
  }
}

TEST(GraphicsHelperMath, TransposeSwapsRowsAndColumns) {
  // kGeneral is not symmetric, so a plain copy fails. For instance its m[1][0] = 0.3 has to arrive
  // at m[0][1], and the 5 of the translation row at m[0][3].
  const gfx::Matrix4 t = gfx::MatrixTranspose(kGeneral);
  EXPECT_EQ(t.m[0][1], 0.3f);
  EXPECT_EQ(t.m[1][0], 0.25f);
  EXPECT_EQ(t.m[3][1], 1.0f);
  EXPECT_EQ(t.m[0][3], 5.0f);
}

TEST(GraphicsHelperMath, LookAtLeftHanded) {
  // Looking down +z from (0, 0, -5): the axes stay, the eye moves to the origin.
  ExpectMatrixBits(gfx::MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0}),
                   {0x3F800000, 0, 0, 0, 0, 0x3F800000, 0, 0, 0, 0, 0x3F800000, 0, 0x80000000,
                    0x80000000, 0x40A00000, 0x3F800000});
  // Looking down +x: view x = up x z = (0, 0, -1), view y = z x x = (0, 1, 0).
  const gfx::Matrix4 side = gfx::MatrixLookAtLH({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  // The view axes are the columns of the result, not its rows: view x = (0, 0, -1) shows up as -1
  // in m[2][0], and view z = (1, 0, 0) as 1 in m[0][2].
  EXPECT_EQ(side.m[0][2], 1.0f);
  EXPECT_EQ(side.m[1][1], 1.0f);
  EXPECT_EQ(side.m[2][0], -1.0f);
  EXPECT_EQ(side.m[0][0], 0.0f);
  // A general case, bit for bit.
  ExpectMatrixBits(
      gfx::MatrixLookAtLH({1, 2, 3}, {0.3f, -0.4f, 10.0f}, {0, 1, 0}),
      {0x3F7EBAC2, 0xBD0398B6, 0xBDC0DE66, 0, 0x80000000, 0x3F7249D2, 0xBEA550EA, 0, 0x3DCBC89C,
       0x3EA47EE2, 0x3F7115FF, 0, 0xBFA592FE, 0xC034C61B, 0xC0057552, 0x3F800000});
}

TEST(GraphicsHelperMath, LookAtPutsTheEyeAtTheOriginAndTheTargetOnZ) {
  const gfx::Vec3 eye{1, 2, 3}, at{0.3f, -0.4f, 10.0f};
  const gfx::Matrix4 view = gfx::MatrixLookAtLH(eye, at, {0, 1, 0});
  const gfx::Vec3 e = gfx::Vec3TransformCoord(eye, view);
  const gfx::Vec3 t = gfx::Vec3TransformCoord(at, view);
  // at - eye is (-0.7, -2.4, 7), about 7.43 long. The view only rotates and moves, so the target
  // must keep this distance, all of it along +z.
  const float distance = std::sqrt(0.7f * 0.7f + 2.4f * 2.4f + 7.0f * 7.0f);
  EXPECT_NEAR(e.x, 0.0f, 1e-5f);
  EXPECT_NEAR(e.y, 0.0f, 1e-5f);
  EXPECT_NEAR(e.z, 0.0f, 1e-5f);
  EXPECT_NEAR(t.x, 0.0f, 1e-5f);
  EXPECT_NEAR(t.y, 0.0f, 1e-5f);
  EXPECT_NEAR(t.z, distance, 1e-5f);
  // Up stays up: a point above the eye has a positive view y.
  EXPECT_GT(gfx::Vec3TransformCoord({1, 3, 3}, view).y, 0.0f);
}

TEST(GraphicsHelperMath, OrthoOffCenterLeftHanded) {
  // A symmetric box: the zero offsets come out as negative zeros (0 / negative).
  ExpectMatrixBits(gfx::MatrixOrthoOffCenterLH(-2, 2, -1, 1, 0, 4),
                   {0x3F000000, 0, 0, 0, 0, 0x3F800000, 0, 0, 0, 0, 0x3E800000, 0, 0x80000000,
                    0x80000000, 0x80000000, 0x3F800000});
  // The 1280x720 screen, y down: corners map to -1 and 1.
  const gfx::Matrix4 screen = gfx::MatrixOrthoOffCenterLH(0, 1280, 720, 0, 0, 1);
  // Bottom is 720 and top is 0, so the y scale 2 / (top - bottom) is negative and screen y = 0
  // maps to +1. Depth maps to 0 to 1, not -1 to 1: the far corner below ends at z = 1.
  EXPECT_EQ(screen.m[0][0], 2.0f / 1280.0f);
  EXPECT_EQ(screen.m[1][1], 2.0f / -720.0f);
  EXPECT_EQ(screen.m[3][0], -1.0f);
  EXPECT_EQ(screen.m[3][1], 1.0f);
  const gfx::Vec3 corner = gfx::Vec3TransformCoord({1280, 720, 1}, screen);
  EXPECT_EQ(corner.x, 1.0f);
  EXPECT_EQ(corner.y, -1.0f);
  EXPECT_EQ(corner.z, 1.0f);
}

TEST(GraphicsHelperMath, TransformCoordDividesByW) {
  // w = 2 z + 1: the point (1, 2, 3) gets w 7 and the three components divided by it.
  const gfx::Matrix4 m = FromRows({7, 0, 0, 0, 0, 14, 0, 0, 0, 0, 21, 2, 0, 0, 0, 1});
  // Before the division the sums are (7, 28, 63) with w = 3 * 2 + 1 = 7.
  const gfx::Vec3 p = gfx::Vec3TransformCoord({1, 2, 3}, m);
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.y, 4.0f);
  EXPECT_EQ(p.z, 9.0f);
  // w = 0: IEEE division.
  const gfx::Matrix4 flat = FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
  // The sums are (1, -1, 0) with w = +0, so the division gives +infinity, -infinity and, from 0 /
  // 0, a NaN. A w of -0 would swap the two infinities.
  const gfx::Vec3 far = gfx::Vec3TransformCoord({1, -1, 0}, flat);
  EXPECT_EQ(far.x, std::numeric_limits<float>::infinity());
  EXPECT_EQ(far.y, -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(far.z));
}

TEST(GraphicsHelperMath, NormalizeKeepsZeroVectorsZero) {
  const gfx::Vec3 v = gfx::Vec3Normalize({3, 4, 0});
  EXPECT_EQ(v.x, 0.6f);
  EXPECT_EQ(v.y, 0.8f);
  EXPECT_EQ(v.z, 0.0f);
  const gfx::Vec3 w = gfx::Vec3Normalize({1, 2, 3});
  EXPECT_EQ(Bits(w.x), 0x3E88D677u);
  EXPECT_EQ(Bits(w.y), 0x3F08D677u);
  EXPECT_EQ(Bits(w.z), 0x3F4D41B2u);
  // Dividing by the zero length would give NaNs. The bit comparison also requires the -0.0f input
  // to come out as a positive zero, which a copy of the input would not satisfy.
  const gfx::Vec3 zero = gfx::Vec3Normalize({0, -0.0f, 0});
  EXPECT_EQ(Bits(zero.x), 0u);
  EXPECT_EQ(Bits(zero.y), 0u);
  EXPECT_EQ(Bits(zero.z), 0u);
}

// ---- Guest forms on big-endian records ------------------------------------------------------

class GraphicsHelperMathGuest : public GuestTest {
 protected:
  // A matrix takes 16 * 4 = 0x40 bytes, so kA, kB, kOut and kDet follow each other without a gap.
  // The two vector slots are 0x10 apart, enough for the four floats of a Vec4.
  static constexpr uint32_t kA = 0x82600000;
  static constexpr uint32_t kB = 0x82600040;
  static constexpr uint32_t kOut = 0x82600080;
  static constexpr uint32_t kDet = 0x826000C0;
  static constexpr uint32_t kVec = 0x82600100;
  static constexpr uint32_t kVecOut = 0x82600110;

  // Element [r][c] lands at address + 16 * r + 4 * c, which the offsets read below use: +40 is
  // [2][2] and +48 is [3][0].
  void PlantMatrix(uint32_t address, const float (&e)[16]) {
    for (int k = 0; k < 16; ++k)
      PlantFloat(address + 4 * k, e[k]);
  }
};

TEST_F(GraphicsHelperMathGuest, MultiplyIntoAnOperand) {
  PlantMatrix(kA, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
  PlantMatrix(kB, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
  // The destination is also the left operand, so its elements must be read before results replace
  // them. Each guest form returns the destination address on success.
  EXPECT_EQ(gfx::MatrixMultiply(gfx::MatrixPtr(kA), gfx::MatrixPtr(kA), gfx::MatrixPtr(kB)), kA);
  EXPECT_EQ(ReadFloat(kA + 0), 2.0f);
  EXPECT_EQ(ReadFloat(kA + 48), 1.0f);  // row 3: the translation of b
  EXPECT_EQ(ReadFloat(kA + 52), 2.0f);
  EXPECT_EQ(ReadFloat(kA + 56), 3.0f);
  EXPECT_EQ(ReadFloat(kA + 60), 1.0f);
}

TEST_F(GraphicsHelperMathGuest, InverseWithAndWithoutDeterminant) {
  PlantMatrix(kA, {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 2, 0, 3, -1, 0.5f, 1});
  // A determinant address of 0 means that the caller does not want it.
  EXPECT_EQ(gfx::MatrixInverse(gfx::MatrixPtr(kOut), 0, gfx::MatrixPtr(kA)), kOut);
  EXPECT_EQ(ReadU32(kOut + 48), 0xBFE66666u);
  EXPECT_EQ(ReadU32(kOut + 40), 0x3F000000u);
  // In place, with the determinant.
  EXPECT_EQ(gfx::MatrixInverse(gfx::MatrixPtr(kA), kDet, gfx::MatrixPtr(kA)), kA);
  EXPECT_EQ(ReadFloat(kDet), 2.0f);
  EXPECT_EQ(ReadU32(kA + 52), 0x40266667u);

  // Singular: 0, the output untouched, the determinant written.
  PlantMatrix(kB, {1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1});
  // A marker over the first word of the earlier inverse: it survives only if nothing is stored
  // there before the matrix is found to be singular.
  PlantU32(kOut, 0x12345678);
  EXPECT_EQ(gfx::MatrixInverse(gfx::MatrixPtr(kOut), kDet, gfx::MatrixPtr(kB)), 0u);
  EXPECT_EQ(ReadU32(kOut), 0x12345678u);
  EXPECT_EQ(ReadFloat(kDet), 0.0f);
}

TEST_F(GraphicsHelperMathGuest, TransposeMovesWordsInPlace) {
  // Loading and storing these as floats could turn them into quiet NaNs by setting a mantissa bit,
  // so the words have to be moved as integers. Each value differs, which also identifies where a
  // word came from.
  for (uint32_t k = 0; k < 16; ++k)
    PlantU32(kA + 4 * k, 0x7F800001 + k);  // signalling NaNs
  EXPECT_EQ(gfx::MatrixTranspose(gfx::MatrixPtr(kA), gfx::MatrixPtr(kA)), kA);
  for (uint32_t i = 0; i < 4; ++i) {
    for (uint32_t j = 0; j < 4; ++j) {
      // Output [i][j] comes from input [j][i], which was word 4 * j + i: the word at +4 must be
      // 0x7F800005.
      EXPECT_EQ(ReadU32(kA + 16 * i + 4 * j), 0x7F800001 + 4 * j + i);
    }
  }
}

TEST_F(GraphicsHelperMathGuest, VectorForms) {
  PlantMatrix(kA, {7, 0, 0, 0, 0, 14, 0, 0, 0, 0, 21, 2, 0, 0, 0, 1});
  PlantFloat(kVec, 1);
  PlantFloat(kVec + 4, 2);
  PlantFloat(kVec + 8, 3);
  // The Vec4 output includes w at +12, not divided out. The coordinate form after it works in
  // place on kVec and divides by that 7.
  EXPECT_EQ(gfx::Vec3Transform(gfx::Vec4Ptr(kVecOut), gfx::Vec3Ptr(kVec), gfx::MatrixPtr(kA)),
            kVecOut);
  EXPECT_EQ(ReadFloat(kVecOut), 7.0f);
  EXPECT_EQ(ReadFloat(kVecOut + 4), 28.0f);
  EXPECT_EQ(ReadFloat(kVecOut + 8), 63.0f);
  EXPECT_EQ(ReadFloat(kVecOut + 12), 7.0f);
  EXPECT_EQ(gfx::Vec3TransformCoord(gfx::Vec3Ptr(kVec), gfx::Vec3Ptr(kVec), gfx::MatrixPtr(kA)),
            kVec);
  EXPECT_EQ(ReadFloat(kVec), 1.0f);
  EXPECT_EQ(ReadFloat(kVec + 4), 4.0f);
  EXPECT_EQ(ReadFloat(kVec + 8), 9.0f);

  PlantFloat(kVec, 3);
  PlantFloat(kVec + 4, 0);
  PlantFloat(kVec + 8, -4);
  EXPECT_EQ(gfx::Vec3Normalize(gfx::Vec3Ptr(kVecOut), gfx::Vec3Ptr(kVec)), kVecOut);
  EXPECT_EQ(ReadFloat(kVecOut), 0.6f);
  EXPECT_EQ(ReadFloat(kVecOut + 8), -0.8f);

  // kB and kVecOut serve as plain input slots from here on: the eye (0, 0, -5) is in kVec, the
  // target in kB and the up vector in kVecOut.
  PlantFloat(kVec, 0);
  PlantFloat(kVec + 4, 0);
  PlantFloat(kVec + 8, -5);
  PlantFloat(kB, 0);
  PlantFloat(kB + 4, 0);
  PlantFloat(kB + 8, 0);
  PlantFloat(kVecOut, 0);
  PlantFloat(kVecOut + 4, 1);
  PlantFloat(kVecOut + 8, 0);
  EXPECT_EQ(gfx::MatrixLookAtLH(gfx::MatrixPtr(kOut), gfx::Vec3Ptr(kVec), gfx::Vec3Ptr(kB),
                                gfx::Vec3Ptr(kVecOut)),
            kOut);
  // +56 is [3][2], the z translation that brings the eye at z = -5 to the origin.
  EXPECT_EQ(ReadFloat(kOut + 56), 5.0f);
  EXPECT_EQ(gfx::MatrixOrthoOffCenterLH(gfx::MatrixPtr(kOut), -2, 2, -1, 1, 0, 4), kOut);
  EXPECT_EQ(ReadFloat(kOut), 0.5f);
  EXPECT_EQ(ReadU32(kOut + 48), 0x80000000u);
  // [2][2] is the depth scale 1 / (4 - 0), read as a word and turned back into a float.
  EXPECT_EQ(FromBits(ReadU32(kOut + 40)), 0.25f);
}

}  // namespace

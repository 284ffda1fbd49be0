// Sums of products round as the console's multiply-add does: the product and the addend fused in
// double, then rounded to single. Crafted operands where that differs from one rounding straight
// to single (fmaf) and from rounding the product first.
#include <string>

#include "engine_transform_fixture.h"

namespace tavo::engine::transform::test {
namespace {

// a * b + c = 1 + 2^-23 + 2^-24 - 2^-70. In double that is the midpoint 1 + 3 * 2^-24, which
// rounds to even in single: 1 + 2^-22 (0x3F800002). Rounded once to single it lies below the
// midpoint: 1 + 2^-23 (0x3F800001).
constexpr uint32_t kA = 0x33800001;  // 2^-24 (1 + 2^-23)
constexpr uint32_t kB = 0x3F7FFFFE;  // 1 - 2^-23
constexpr uint32_t kC = 0x3F800001;  // 1 + 2^-23
constexpr uint32_t kDoubleThenSingle = 0x3F800002;
constexpr uint32_t kSingleOnce = 0x3F800001;

// (1 + 2^-12)^2 - 1 = 2^-11 + 2^-24 (0x3A000400) fused; with the product rounded first, 2^-11
// (0x3A000000).
constexpr uint32_t kD = 0x3F800800;  // 1 + 2^-12
constexpr uint32_t kFused = 0x3A000400;
constexpr uint32_t kProductRounded = 0x3A000000;

class RoundingTest : public TransformTest {
 protected:
  // A matrix whose column 0 carries (m00, m10, m20) and is otherwise the identity.
  void PlantMatrix(uint32_t address, uint32_t m00, uint32_t m10) {
    const TransformValue identity;
    for (int i = 0; i < 16; ++i)
      PlantU32(address + 4 * i, Bits(identity.m[i]));
    PlantU32(address, m00);
    PlantU32(address + 16, m10);
    PlantU32(address + 32, 0);
  }
  // (x, y, 0) and a fourth word of 0.
  void PlantRow(uint32_t address, uint32_t x, uint32_t y) {
    PlantU32(address, x);
    PlantU32(address + 4, y);
    PlantU32(address + 8, 0);
    PlantU32(address + 12, 0);
  }
};

constexpr uint32_t kOneWord = 0x3F800000;
constexpr uint32_t kMinusOneWord = 0xBF800000;

enum Operation {
  kDirectionByMatrix,
  kDirectionKind5,
  kPointKind5,
  kRotateRow,
  kVector4,
  kMatrixProduct,
  kComposeKind5,
  kOperationCount,
};
constexpr const char* kOperationNames[kOperationCount] = {
    "TransformDirectionByMatrix",
    "TransformDirection, kind 5",
    "TransformPoint, kind 5",
    "RotateTranslationRow",
    "TransformVector4",
    "MultiplyMatrices",
    "MultiplyTransforms, kind 5 with kind 5",
};

class RoundingOperationsTest : public RoundingTest {
 protected:
  // Plants the operands, the row (x, y, 0) times the column (m00, m10, 0), runs the operation
  // and returns the address of its first result word.
  uint32_t Run(Operation op, uint32_t x, uint32_t y, uint32_t m00, uint32_t m10) {
    switch (op) {
      case kDirectionByMatrix:
        PlantMatrix(kInner, m00, m10);
        PlantRow(kOuter, x, y);
        TransformDirectionByMatrix(V3(kOut), M4(kInner), V3(kOuter));
        return kOut;
      case kDirectionKind5:
      case kPointKind5:
        PlantU32(kInner, 5);
        PlantMatrix(kInner + 4, m00, m10);
        PlantRow(kOuter, x, y);
        if (op == kPointKind5) {
          kTransformPoint(V3(kOut), T(kInner), V3(kOuter));
        } else {
          kTransformDirection(V3(kOut), T(kInner), V3(kOuter));
        }
        return kOut;
      case kRotateRow:
        PlantMatrix(kInner, m00, m10);
        PlantRow(kOuter, x, y);
        RotateTranslationRow(V4(kOut), M4(kInner), V4(kOuter));
        return kOut;
      case kVector4:
        PlantMatrix(kInner, m00, m10);
        PlantRow(kOuter, x, y);
        TransformVector4(V4(kOut), M4(kInner), V4(kOuter));
        return kOut;
      case kMatrixProduct:
        PlantMatrix(kInner, m00, m10);  // applied second
        PlantMatrix(kOuter, x, 0);      // applied first: row 0 (x, y, 0)
        PlantU32(kOuter + 4, y);
        MultiplyMatrices(M4(kOut), M4(kInner), M4(kOuter));
        return kOut;
      case kComposeKind5:
        PlantU32(kInner, 5);
        PlantMatrix(kInner + 4, m00, m10);  // outer
        PlantU32(kOuter, 5);
        PlantMatrix(kOuter + 4, x, 0);  // inner: row 0 (x, y, 0)
        PlantU32(kOuter + 8, y);
        kMultiplyTransforms(T(kOut), T(kInner), T(kOuter));
        return kOut + 4;
      case kOperationCount:
        break;
    }
    return 0;
  }
};

TEST_F(RoundingOperationsTest, SumsOfProductsRoundInDoubleThenSingle) {
  for (int i = 0; i < kOperationCount; ++i) {
    const auto op = static_cast<Operation>(i);
    SCOPED_TRACE(kOperationNames[i]);
    // x * m00 = 1 + 2^-23 exactly, then the crafted multiply-add y * m10 + that.
    EXPECT_EQ(ReadU32(Run(op, kOneWord, kA, kC, kB)), kDoubleThenSingle)
        << "a single rounding would give " << std::hex << kSingleOnce;
    // x * m00 = -1 exactly, then (1 + 2^-12)^2 - 1 fused. The point by matrix forms its x
    // component from y * m10 first, rounded alone, and fuses x * m00 on last: 2^-11.
    const uint32_t expected = op == kPointKind5 ? kProductRounded : kFused;
    EXPECT_EQ(ReadU32(Run(op, kOneWord, kD, kMinusOneWord, kD)), expected);
  }
}

TEST_F(RoundingTest, ScaleKindsDoNotFuse) {
  // Kinds 3 and 4 multiply, store and then add: the product rounds on its own.
  TransformValue t = MakeTransform(4, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {-1, -1, -1},
                                   {FromBits(kD), FromBits(kD), FromBits(kD), 1});
  PlantTransform(kInner, t);
  PlantU32(kOuter, kD);
  PlantU32(kOuter + 4, kD);
  PlantU32(kOuter + 8, kD);
  kTransformPoint(V3(kOut), T(kInner), V3(kOuter));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ReadU32(kOut + 4 * i), kProductRounded) << i;
}

TEST_F(RoundingTest, MatrixProductAddsTheTranslationAfterTheRoundedSum) {
  // out[3][0] = b30 a00 + b31 a10 + b32 a20, rounded, then + a30: (1 + 2^-12)^2 rounds to
  // 1 + 2^-11, and adding -1 gives 2^-11 (0x3A000000). Starting the multiply-adds from the
  // translation would give 2^-11 + 2^-24 (0x3A000400).
  const TransformValue identity;
  for (int i = 0; i < 16; ++i) {
    PlantU32(kInner + 4 * i, Bits(identity.m[i]));
    PlantU32(kOuter + 4 * i, Bits(identity.m[i]));
  }
  PlantU32(kInner, kD);                  // a00
  PlantU32(kInner + 48, kMinusOneWord);  // a30, the translation of a
  PlantU32(kOuter + 48, kD);             // b30
  MultiplyMatrices(M4(kOut), M4(kInner), M4(kOuter));
  EXPECT_EQ(ReadU32(kOut + 48), kProductRounded);
}

TEST_F(RoundingTest, Vector4FusesTheWTerm) {
  // out.x = x m00 + y m10 + z m20 + w m30 with the w term fused too: x m00 = -1, then
  // (1 + 2^-12)^2 - 1 fused gives 2^-11 + 2^-24.
  const TransformValue identity;
  for (int i = 0; i < 16; ++i)
    PlantU32(kInner + 4 * i, Bits(identity.m[i]));
  PlantU32(kInner, kMinusOneWord);  // m00
  PlantU32(kInner + 48, kD);        // m30
  PlantRow(kOuter, kOneWord, 0);
  PlantU32(kOuter + 12, kD);  // w
  TransformVector4(V4(kOut), M4(kInner), V4(kOuter));
  EXPECT_EQ(ReadU32(kOut), kFused)
      << "an unfused w term would give " << std::hex << kProductRounded;
}

TEST_F(RoundingTest, AffineInverseBitForBit) {
  // Cofactors m11 m22 - m12 m21 and so on (the second product rounded, then a fused
  // multiply-subtract), det = m00 d00 + m01 d10 + m02 d20 in that order, the nine scaled by
  // 1 / det, the translation -t through them: worked out for a general matrix where another
  // rounding of d00 or the determinant summed from its last term differs.
  const uint32_t rows[12] = {0xBF34652F, 0xBFB2C3E6, 0x3F1A8E91, 0x3E12F902,
                             0xBF0988D8, 0xBFE24DF7, 0xBFECCD5E, 0xBE87E4C6,
                             0xBFDC3BE9, 0xBE9A95AF, 0x3FA75929, 0xBFC09D08};
  const uint32_t expected[12] = {0xBD9F252F, 0x3EE013F9, 0xBEF43717, 0xBF19C3A4,
                                 0xBECBA297, 0x3E4AAD6C, 0x3E347016, 0xBED185C3,
                                 0xBDCA7A4D, 0x3F837412, 0x3D14CE73, 0xBF0D32D3};
  for (uint32_t r = 0; r < 4; ++r) {
    for (uint32_t c = 0; c < 3; ++c)
      PlantU32(kInner + 16 * r + 4 * c, rows[3 * r + c]);
    PlantFloat(kInner + 16 * r + 12, r == 3 ? 1.0f : 0.0f);
  }
  InvertAffineMatrix(M4(kOut), M4(kInner));
  for (uint32_t r = 0; r < 4; ++r) {
    for (uint32_t c = 0; c < 3; ++c)
      EXPECT_EQ(ReadU32(kOut + 16 * r + 4 * c), expected[3 * r + c]) << r << ", " << c;
  }
}

TEST_F(RoundingTest, QuaternionLengthSumsFromYSquared) {
  // n = y*y, then x*x, z*z and w*w fused in that order. For this quaternion starting from x*x
  // gives a length one unit in the last place away, which changes every element but m12.
  const uint32_t q[4] = {0x3F5BFBC8, 0x3F625392, 0xBE9F5A60, 0xBE94B117};
  const uint32_t expected[9] = {0xBD062A60, 0x3F496FD4, 0xBF1DC31C, 0x3F7FD7A6, 0x3C93AD60,
                                0xBCF69730, 0xBC4E0CE0, 0xBF1DEADC, 0xBF4976C8};
  MatrixFromQuaternion(M4(kOut), FromBits(q[0]), FromBits(q[1]), FromBits(q[2]), FromBits(q[3]));
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(ReadU32(kOut + 16 * r + 4 * c), expected[3 * r + c]) << r << ", " << c;
  }
}

}  // namespace
}  // namespace tavo::engine::transform::test

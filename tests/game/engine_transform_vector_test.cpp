// The vector and matrix primitives: constructors from the image's constants, component-wise
// arithmetic with aliased outputs, the fused length, the bit-pattern zero and finiteness tests,
// and the matrix identities, conversions, transposes, sums, products and finiteness test.
#include <limits>

#include "engine/transform/vector_api.h"
#include "engine_transform_ops_fixture.h"

namespace tavo::engine::transform::test {
namespace {

// The three addresses are 0x40 bytes apart, exactly the 16 floats of one matrix, so records
// planted at kA, kB and kC touch but never overlap.
constexpr uint32_t kA = 0x82A00500;
constexpr uint32_t kB = 0x82A00540;
constexpr uint32_t kC = 0x82A00580;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr uint32_t kQuietNan = 0x7FC00000;
// With the quiet bit clear, this pattern may come back as 0x7FC00001 once floating-point
// arithmetic has handled it, so finding it unchanged shows that words were moved as raw bits.
constexpr uint32_t kSignallingNan = 0x7F800001;

class VectorTest : public TransformOpsTest {
 protected:
  void PlantVector4(uint32_t address, std::array<float, 4> v) { PlantFloats(address, v.data(), 4); }
  // Comparing the returned arrays uses float equality, where -0.0 equals 0.0 and a NaN equals
  // nothing. Checks that depend on the exact pattern read words with ReadU32 instead.
  std::array<float, 4> ReadVector4(uint32_t address) const {
    return {ReadFloat(address), ReadFloat(address + 4), ReadFloat(address + 8),
            ReadFloat(address + 12)};
  }
};

constexpr std::array<float, 16> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Rows with every column-3 and row-3 element set, to see what each primitive keeps.
constexpr std::array<float, 16> kFull{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// ---- Vectors ------------------------------------------------------------------------------------

TEST_F(VectorTest, ArithmeticWritesWOneAndIgnoresTheInputsW) {
  // The w inputs are chosen so that combining them would show: 5 + 7 is 12, 5 - 7 is -2 and 9 * 9
  // is 81, while the expected w is 1 in each case.
  struct Case {
    const char* name;
    void (*op)(vdk::GuestPtr<Vector4>, vdk::GuestPtr<Vector3>, vdk::GuestPtr<Vector3>);
    std::array<float, 4> a, b, expected;
  };
  const Case cases[] = {
      {"add", AddVectors, {1, 2, 3, 5}, {4, 5, 6, 7}, {5, 7, 9, 1}},
      {"subtract", SubtractVectors, {1, 2, 3, 5}, {4, 6, 8, 7}, {-3, -4, -5, 1}},
      {"multiply", MultiplyVectors, {2, 3, 4, 9}, {0.5f, -1, 0, 9}, {1, -3, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantVector4(kA, c.a);
    PlantVector4(kB, c.b);
    // The filler 7 appears in no expected result, so a component left unwritten fails the
    // comparison.
    PlantVector4(kC, {7, 7, 7, 7});
    c.op(V4(kC), V3(kA), V3(kB));
    EXPECT_EQ(ReadVector4(kC), c.expected);
    // Into the first input, then into the second: the same result.
    c.op(V4(kA), V3(kA), V3(kB));
    EXPECT_EQ(ReadVector4(kA), c.expected);
    // The call into kA replaced the first operand with the result, so it is planted again. kB has
    // only been read so far and still holds c.b.
    PlantVector4(kA, c.a);
    c.op(V4(kB), V3(kA), V3(kB));
    EXPECT_EQ(ReadVector4(kB), c.expected);
  }
  // Both operands are the same record. Even at 1e30 the difference is exactly zero, and w is 1
  // although the input's w is 3.
  PlantVector4(kA, {1.5f, -2, 1e30f, 3});
  SubtractVectors(V4(kC), V3(kA), V3(kA));
  EXPECT_EQ(ReadVector4(kC), (std::array<float, 4>{0, 0, 0, 1}));
}

TEST_F(VectorTest, ConstructorsCopyTheSharedConstants) {
  // Odd patterns at the image's 1.0 and 0.0 show that the constructors copy them.
  PlantU32(kImageOne, 0x3F800001);
  // The pattern is -0.0, which compares equal to 0.0 as a float, so the expected values below are
  // words. 0x3F800001 is the next float above 1.0.
  PlantU32(kImageZero, 0x80000000);
  struct Case {
    const char* name;
    void (*op)(vdk::GuestPtr<Vector4>);
    std::array<uint32_t, 4> expected;
  };
  const Case cases[] = {
      {"zero", ZeroVector, {0x80000000, 0x80000000, 0x80000000, 0x3F800001}},
      {"x", UnitVectorX, {0x3F800001, 0x80000000, 0x80000000, 0x3F800001}},
      {"y", UnitVectorY, {0x80000000, 0x3F800001, 0x80000000, 0x3F800001}},
      {"z", UnitVectorZ, {0x80000000, 0x80000000, 0x3F800001, 0x3F800001}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.op(V4(kA));
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(ReadU32(kA + 4 * i), c.expected[i]) << i;
  }
  // The image's 1.0 still holds the odd pattern here, so the w of SplatVector and SetVector must
  // be 0x3F800001 as well, not a literal 1.0.
  SplatVector(V4(kA), -2.5f);
  EXPECT_EQ(ReadU32(kA + 8), Bits(-2.5f));
  EXPECT_EQ(ReadU32(kA + 12), 0x3F800001u);
  SetVector(V4(kA), 1, 2, 3);
  EXPECT_EQ(ReadFloat(kA + 4), 2.0f);
  EXPECT_EQ(ReadU32(kA + 12), 0x3F800001u);
}

TEST_F(VectorTest, LengthIsFusedFromXSquaredOn) {
  struct Case {
    std::array<uint32_t, 3> v;
    uint32_t expected;
  };
  const Case cases[] = {
      {{Bits(3), Bits(4), 0}, Bits(5)},
      {{0, 0, 0}, 0},
      {{Bits(kInf), 0, Bits(1)}, Bits(kInf)},
      // x*x rounded, then y*y + sum and z*z + sum each fused: 0x400A9A74; rounding every product
      // first gives 0x400A9A73.
      {{0x3F0AE2AC, 0x3FE07787, 0x3F93175E}, 0x400A9A74},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i)
      PlantU32(kA + 4 * i, c.v[i]);
    // The two functions must agree to the last bit. A tolerance would hide the difference between
    // fused and separately rounded products, which is one unit in the last place.
    EXPECT_EQ(Bits(VectorLength(V3(kA))), c.expected);
    EXPECT_EQ(Bits(VectorMagnitude(V3(kA))), c.expected);
  }
  // Only y is replaced; x and z keep the finite values of the last case, so the NaN result comes
  // from y alone. isnan is used because the NaN's payload is not part of the expectation.
  PlantU32(kA + 4, kQuietNan);
  EXPECT_TRUE(std::isnan(VectorLength(V3(kA))));
}

TEST_F(VectorTest, ZeroAndFiniteTestsReadBitPatterns) {
  struct ZeroCase {
    std::array<uint32_t, 4> v;
    uint32_t expected;
  };
  const ZeroCase zero_cases[] = {
      {{0x80000000, 0, 0x80000000, 0}, 1}, {{0, 0, 1, 0}, 0},  // the smallest denormal is not zero
      {{0, 0, kQuietNan, 0}, 0},           {{0, 0, 0, kQuietNan}, 1},  // w is not read
      {{Bits(kInf), 0, 0, 0}, 0},
  };
  for (const ZeroCase& c : zero_cases) {
    // All four words are planted, w included, so that the last two NaN cases differ only in
    // position: in z it makes the vector non-zero, in w it has no effect.
    for (int i = 0; i < 4; ++i)
      PlantU32(kA + 4 * i, c.v[i]);
    EXPECT_EQ(IsZeroVector(V3(kA)), c.expected);
  }
  struct FiniteCase {
    uint32_t f;
    uint32_t expected;
  };
  const FiniteCase finite_cases[] = {
      {Bits(std::numeric_limits<float>::max()), 1},
      {1, 1},  // a denormal
      {0x80000000, 1},
      {Bits(kInf), 0},
      {Bits(-kInf), 0},
      {kQuietNan, 0},
      {0xFFC00001, 0},
  };
  for (const FiniteCase& c : finite_cases) {
    EXPECT_EQ(IsFiniteFloat(FromBits(c.f)), c.expected) << std::hex << c.f;
    // The same test on each component of a vector in turn.
    for (int i = 0; i < 4; ++i) {
      // Planting the whole vector again removes the pattern left in the previous component, so
      // each result depends on one position only.
      PlantVector4(kA, {1, 2, 3, 1});
      PlantU32(kA + 4 * i, c.f);
      EXPECT_EQ(IsFiniteVector4(V4(kA)), c.expected) << std::hex << c.f << " at " << i;
    }
  }
  PlantVector4(kA, {1, 2, 3, 1});
  EXPECT_EQ(IsFiniteVector4(V4(kA)), 1u);
}

// ---- Matrices -----------------------------------------------------------------------------------

TEST_F(VectorTest, IdentitiesAndCopies) {
  PlantMatrix(kA, kFull);
  SetMatrix4Identity(M4(kA));
  EXPECT_EQ(ReadMatrix(kA), kIdentity);
  // Starting from sixteen non-identity values shows the extent of the write: column 3 of rows 0 to
  // 2 becomes 0, while row 3 keeps 13 to 16.
  PlantMatrix(kA, kFull);
  SetMatrixTopRowsIdentity(M4(kA));
  EXPECT_EQ(ReadMatrix(kA),
            (std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 13, 14, 15, 16}));
  PlantMatrix(kA, kFull);
  PlantMatrix(kB, kIdentity);
  PlantU32(kA + 4, kSignallingNan);  // moved as a raw word
  // The destination comes first. kB starts as the identity, so 12 at index 11 proves that column 3
  // is copied, and 0 and 1 at indices 12 and 15 prove that row 3 is left alone.
  CopyMatrixTopRows(M4(kB), M4(kA));
  EXPECT_EQ(ReadU32(kB + 4), kSignallingNan);
  EXPECT_EQ(ReadMatrix(kB)[11], 12.0f);
  EXPECT_EQ(ReadMatrix(kB)[12], 0.0f);  // row 3 not written
  EXPECT_EQ(ReadMatrix(kB)[15], 1.0f);
}

TEST_F(VectorTest, ConversionsToAndFromNineFloats) {
  const float nine[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  PlantFloats(kA, nine, 9);
  PlantMatrix(kB, kFull);
  Matrix4From3x3(M4(kB), vdk::GuestPtr<Matrix3>(kA));
  // Column 3 of rows 0 to 2 receives 1.0, not 0.0.
  EXPECT_EQ(ReadMatrix(kB),
            (std::array<float, 16>{1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1}));
  PlantMatrix(kB, kFull);
  // The nine floats are packed without a fourth column, so row 1 starts at index 3 rather than 4.
  // Index 3 goes from 4 to 5 and index 8 from 9 to 11, while index 9 must keep its 10.
  PlantFloats(kA, kFull.data(), 12);  // nine floats and what follows them
  Matrix3x3From4(vdk::GuestPtr<Matrix3>(kA), M4(kB));
  for (const auto& [index, value] : {std::pair{0, 1.0f}, {2, 3.0f}, {3, 5.0f}, {8, 11.0f}})
    EXPECT_EQ(ReadFloat(kA + 4 * index), value) << index;
  EXPECT_EQ(ReadFloat(kA + 36), 10.0f);  // the tenth float is not written
}

TEST_F(VectorTest, Transposes) {
  PlantMatrix(kA, kFull);
  TransposeRotationNoAlias(M4(kB), M4(kA));
  EXPECT_EQ(ReadMatrix(kB),
            (std::array<float, 16>{1, 5, 9, 4, 2, 6, 10, 8, 3, 7, 11, 12, 13, 14, 15, 16}));
  // kB still holds 4, 8 and 12 in column 3 from the previous call, so the zeros expected there
  // must have been written.
  TransposeRotationZeroColumn(M4(kB), M4(kA));
  EXPECT_EQ(ReadMatrix(kB),
            (std::array<float, 16>{1, 5, 9, 0, 2, 6, 10, 0, 3, 7, 11, 0, 13, 14, 15, 16}));
  TransposeRotationInPlace(M4(kA));
  EXPECT_EQ(ReadMatrix(kA),
            (std::array<float, 16>{1, 5, 9, 4, 2, 6, 10, 8, 3, 7, 11, 12, 13, 14, 15, 16}));
  PlantU32(kA + 4, kSignallingNan);
  // kA is already transposed when the NaN goes in at index 1. The first call moves it to index 4
  // and the second moves it back, and index 2 returns to 9.
  TransposeRotationInPlace(M4(kA));
  TransposeRotationInPlace(M4(kA));
  EXPECT_EQ(ReadU32(kA + 4), kSignallingNan);  // twice restores the matrix exactly
  EXPECT_EQ(ReadMatrix(kA)[2], 9.0f);
}

TEST_F(VectorTest, UniformRowScaleWritesOneInColumnThree) {
  PlantMatrix(kA, kIdentity);
  PlantMatrix(kB, kFull);
  ScaleMatrixRowsUniform(M4(kB), M4(kA), 2);
  EXPECT_EQ(ReadMatrix(kB),
            (std::array<float, 16>{2, 0, 0, 1, 0, 2, 0, 1, 0, 0, 2, 1, 13, 14, 15, 16}));
  // Column 3 holds 1 from the first call and must still be 1 afterwards: it is written as a
  // constant, not scaled to 0.5. Row 3 belongs to the destination and stays 13 to 16.
  ScaleMatrixRowsUniform(M4(kB), M4(kB), 0.5f);  // in place
  EXPECT_EQ(ReadMatrix(kB),
            (std::array<float, 16>{1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 13, 14, 15, 16}));
}

TEST_F(VectorTest, SumsAndDifferencesGiveAnAffineBorder) {
  for (const bool add : {true, false}) {
    SCOPED_TRACE(add ? "add" : "subtract");
    const auto op = add ? AddMatrices3x3 : SubtractMatrices3x3;
    const std::array<float, 16> expected =
        add ? std::array<float, 16>{2, 4, 6, 0, 10, 12, 14, 0, 18, 20, 22, 0, 0, 0, 0, 1}
            : std::array<float, 16>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    PlantMatrix(kA, kFull);
    PlantMatrix(kB, kFull);
    op(M4(kC), M4(kA), M4(kB));
    EXPECT_EQ(ReadMatrix(kC), expected);
    op(M4(kA), M4(kA), M4(kB));  // into the first operand
    EXPECT_EQ(ReadMatrix(kA), expected);
    // The call into the first operand overwrote kA, so it is restored before the call that writes
    // to kB, which has been intact until now.
    PlantMatrix(kA, kFull);
    op(M4(kB), M4(kA), M4(kB));  // into the second
    EXPECT_EQ(ReadMatrix(kB), expected);
  }
}

TEST_F(VectorTest, VectorByRotationPart) {
  const std::array<float, 16> m{0, 1, 0, 5, -1, 0, 0, 5, 0, 0, 2, 5, 9, 9, 9, 9};
  PlantMatrix(kA, m);
  PlantVector4(kB, {1, 2, 3, 7});
  PlantVector4(kC, {8, 8, 8, 8});
  // The vector is a row multiplied from the left: x = 2 * -1 = -2, y = 1 * 1 = 1, z = 3 * 2 = 6.
  // The 5s in column 3 and the 9s in row 3 would change these results if they were read.
  TransformDirectionByMatrixNoAlias(V3(kC), M4(kA), V3(kB));
  EXPECT_EQ(ReadVector4(kC), (std::array<float, 4>{-2, 1, 6, 8}));  // three floats written
  RotateTranslationRowNoAlias(V4(kC), M4(kA), V4(kB));
  EXPECT_EQ(ReadVector4(kC), (std::array<float, 4>{-2, 1, 6, 1}));  // v.w and row 3 not read
}

TEST_F(VectorTest, FullProductReadsAndComputesColumnThree) {
  // A with a non-zero column 3 and a translation row.
  const std::array<float, 16> a{0, 1, 0, 2, -1, 0, 0, 3, 0, 0, 1, 4, 10, 20, 30, 1};
  // The identity with translation u.
  const std::array<float, 16> b{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  struct Case {
    const char* name;
    std::array<float, 16> a, b, expected;  // expected = b x a
  };
  // The operands are passed as A, B but the product is B x A. In the translation case row 3 is (1,
  // 2, 3, 1) times A: x = -2 + 10 = 8, y = 1 + 20 = 21, z = 3 + 30 = 33.
  const Case cases[] = {
      {"A I", a, kIdentity, a},
      {"I A", kIdentity, a, a},
      // u x rotation part of A + t; column 3: u . A's column 3 + 1 = 2 + 6 + 12 + 1.
      {"translation", a, b, {0, 1, 0, 2, -1, 0, 0, 3, 0, 0, 1, 4, 8, 21, 33, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantMatrix(kA, c.a);
    PlantMatrix(kB, c.b);
    MultiplyMatricesFullNoAlias(M4(kC), M4(kA), M4(kB));
    EXPECT_EQ(ReadMatrix(kC), c.expected);
    // From here on the general form is used, because the destination may be one of its operands;
    // the NoAlias form is only called with a separate destination.
    MultiplyMatricesFull(M4(kC), M4(kA), M4(kB));
    EXPECT_EQ(ReadMatrix(kC), c.expected);
    MultiplyMatricesFull(M4(kA), M4(kA), M4(kB));
    EXPECT_EQ(ReadMatrix(kA), c.expected);
    PlantMatrix(kA, c.a);
    MultiplyMatricesFull(M4(kB), M4(kA), M4(kB));
    EXPECT_EQ(ReadMatrix(kB), c.expected);
  }
  // Both operands one matrix: A x A.
  PlantMatrix(kA, a);
  // Every element is needed after the first write, so the result is right only if the inputs are
  // kept until they are used. Row 0 is row 1 plus twice row 3: (-1, 0, 0, 3) + (20, 40, 60, 2) =
  // (19, 40, 60, 5).
  MultiplyMatricesFull(M4(kA), M4(kA), M4(kA));
  EXPECT_EQ(ReadMatrix(kA), (std::array<float, 16>{19, 40, 60, 5, 30, 59, 90, 1, 40, 80, 121, 8,
                                                   -10, 30, 60, 201}));
}

TEST_F(VectorTest, FiniteMatrixTestsEveryRow) {
  PlantMatrix(kA, kFull);
  EXPECT_EQ(IsFiniteMatrix4(M4(kA)), 1u);
  // One index falls in each row, and three of the four are in column 3, so a test that skipped a
  // row or the last column would miss a NaN.
  for (const int index : {0, 7, 11, 15}) {
    PlantMatrix(kA, kFull);
    PlantU32(kA + 4 * index, kQuietNan);
    EXPECT_EQ(IsFiniteMatrix4(M4(kA)), 0u) << index;
  }
}

}  // namespace
}  // namespace tavo::engine::transform::test

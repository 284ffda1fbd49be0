// Orthonormalisation: the axis repair through every kind (mirrored bases, scaled rows, the fused
// cross products) and the power-series repair (the determinant test, term counts, non-finite
// terms and results, and the transform form by kind).
#include <cmath>
#include <limits>

#include "engine/transform/transform_ops_api.h"
#include "engine_transform_ops_fixture.h"

namespace tavo::engine::transform::test {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

using OrthonormalizeTest = TransformOpsTest;

// ---- Axis repair --------------------------------------------------------------------------------

TEST_F(OrthonormalizeTest, AxisRepairByKind) {
  const std::array<float, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  const std::array<float, 9> r{0, 1, 0, -1, 0, 0, 0, 0, 1};
  const std::array<float, 4> ones{1, 1, 1, 1};
  const Expected expected[9] = {
      {},
      {1, identity, ones},
      {2, identity, ones},
      {2, identity, ones},  // the scale dropped
      {2, identity, ones},
      {5, r, ones},
      {5, r, ones},
      {5, r, ones},
      {5, {-1, 0, 0, 0, -1, 0, 0, 0, 1}, ones},  // the quaternion's rotation, not the matrix
  };
  for (uint32_t kind = 1; kind <= 8; ++kind) {
    SCOPED_TRACE(kind);
    const TransformValue input = OfKind(kind);
    PlantTransform(kOut, input);
    kOrthonormalizeTransform(T(kOut));
    const TransformValue t = ReadTransform(kOut);
    const TransformValue e = Build(expected[kind], input);
    EXPECT_EQ(t.kind, e.kind);
    EXPECT_EQ(t.m, e.m);  // as values: the cross products may give -0.0
    EXPECT_TRUE(SameFloats(t.extra.data(), e.extra.data(), 4));
    EXPECT_TRUE(SameFloats(t.m.data() + 12, input.m.data() + 12, 4));  // row 3 untouched
  }
  EXPECT_EQ(TrapLines(), 0);
}

TEST_F(OrthonormalizeTest, AxisRepairKeepsXAndMakesARightHandedBasis) {
  struct Case {
    const char* name;
    std::array<float, 9> in, out;
  };
  const Case cases[] = {
      // X x Y = -Z: Y reversed, Z kept.
      {"mirrored", {1, 0, 0, 0, 1, 0, 0, 0, -1}, {1, 0, 0, 0, -1, 0, 0, 0, -1}},
      {"scaled rows", {2, 0, 0, 0, 3, 0, 0, 0, 4}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      // The old Y plays no part.
      {"old y ignored", {1, 0, 0, 5, 5, 5, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransformValue input = MakeTransform(5, c.in, {4, 5, 6}, {1, 1, 1, 1});
    input.m[3] = input.m[7] = input.m[11] = 9.0f;  // column 3 becomes 0
    PlantTransform(kOut, input);
    kOrthonormalizeTransform(T(kOut));
    const TransformValue t = ReadTransform(kOut);
    EXPECT_EQ(t.m, MakeTransform(5, c.out, {4, 5, 6}, {}).m);
  }
}

TEST_F(OrthonormalizeTest, AxisRepairRoundsAsTheConsoleDoes) {
  // Each cross-product component: the second product rounded, then a fused multiply-subtract;
  // each length's reciprocal square root rounded once. Five of the nine results differ when the
  // products are rounded separately.
  const std::array<uint32_t, 3> x{0xBF062980, 0x3DB529B4, 0xBE852A79};
  const std::array<uint32_t, 3> z{0x3E54D407, 0x3E80BCD3, 0xBF5E7300};
  const uint32_t expected[9] = {0xBF62BC68, 0x3E191581, 0xBEE10D68, 0x3CB0D8B3, 0x3F757F95,
                                0x3E90B873, 0x3EED7496, 0x3E76A334, 0xBF5A42D0};
  PlantTransform(kOut, OfKind(5));
  for (int i = 0; i < 3; ++i) {
    PlantU32(kOut + 4 + 4 * i, x[i]);
    PlantU32(kOut + 4 + 32 + 4 * i, z[i]);
  }
  kOrthonormalizeTransform(T(kOut));
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(ReadU32(kOut + 4 + 16 * r + 4 * c), expected[3 * r + c]) << r << " " << c;
  }
}

TEST_F(OrthonormalizeTest, AxisRepairLeavesKindsOneAndTwoAndInvalidKindsAlone) {
  for (const uint32_t kind : {1u, 2u, 0u, 9u}) {
    SCOPED_TRACE(kind);
    TransformValue input =
        MakeTransform(kind, {2, 1, 0, 0, 3, 0, 0, 0, 4}, {1, 2, 3}, {5, 5, 5, 5});
    PlantTransform(kOut, input);
    kOrthonormalizeTransform(T(kOut));
    EXPECT_TRUE(SameTransform(ReadTransform(kOut), input));
  }
  EXPECT_EQ(TrapLines(), 2);
}

// ---- Series repair ------------------------------------------------------------------------------

class SeriesTest : public TransformOpsTest {
 protected:
  // Sixteen elements as bit patterns.
  std::vector<uint8_t> MatrixBytes(uint32_t address) const { return ReadBytes(address, 64); }
};

constexpr uint32_t kM = 0x82A00500;
constexpr uint32_t kOutMatrix = 0x82A00600;
constexpr std::array<float, 16> kScribble{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
// The quarter turn with every row scaled by 1.2 (determinant 1.728) and a translation.
constexpr std::array<float, 16> kScaled{0, 1.2f, 0, 0, -1.2f, 0, 0, 0, 0, 0, 1.2f, 0, 4, 5, 6, 1};

TEST_F(SeriesTest, ARotationIsLeftAlone) {
  // The determinant within the tolerance of 1: a separate out keeps its old content.
  for (const float d : {1.0f, 1.0f + kTolerance / 2}) {
    PlantMatrix(kM, {d, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
    PlantMatrix(kOutMatrix, kScribble);
    OrthonormalizeMatrixBySeries(M4(kOutMatrix), M4(kM), 10);
    EXPECT_EQ(ReadMatrix(kOutMatrix), kScribble) << d;
  }
  // Just outside: written.
  PlantMatrix(kM, {1.0002f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
  OrthonormalizeMatrixBySeries(M4(kOutMatrix), M4(kM), 10);
  EXPECT_NE(ReadMatrix(kOutMatrix), kScribble);
  EXPECT_EQ(TrapLines(), 0);
}

TEST_F(SeriesTest, ScaledRotationMovesTowardsUnitRows) {
  PlantMatrix(kM, kScaled);
  OrthonormalizeMatrixBySeries(M4(kM), M4(kM), 10);  // in place
  const std::array<float, 16> m = ReadMatrix(kM);
  // Rows of length within about 1e-4 of 1, in the same directions; the translation unchanged.
  EXPECT_NEAR(m[1], 1.0f, 2e-4f);
  EXPECT_NEAR(m[4], -1.0f, 2e-4f);
  EXPECT_NEAR(m[10], 1.0f, 2e-4f);
  for (const int zero : {0, 2, 3, 5, 6, 7, 8, 9, 11})
    EXPECT_EQ(m[zero], 0.0f) << zero;
  EXPECT_EQ((std::array<float, 4>{m[12], m[13], m[14], m[15]}), (std::array<float, 4>{4, 5, 6, 1}));
}

TEST_F(SeriesTest, TermCounts) {
  // 1, 0 and a negative count add no term: out = m through the product with the identity.
  for (const int32_t n : {1, 0, -5}) {
    PlantMatrix(kM, kScaled);
    PlantMatrix(kOutMatrix, kScribble);
    OrthonormalizeMatrixBySeries(M4(kOutMatrix), M4(kM), n);
    EXPECT_EQ(ReadMatrix(kOutMatrix), kScaled) << n;
  }
  // More than ten terms are ten.
  PlantMatrix(kM, kScaled);
  OrthonormalizeMatrixBySeries(M4(kOutMatrix), M4(kM), 10);
  const std::vector<uint8_t> ten = MatrixBytes(kOutMatrix);
  PlantMatrix(kOutMatrix, kScribble);
  OrthonormalizeMatrixBySeries(M4(kOutMatrix), M4(kM), 25);
  EXPECT_EQ(MatrixBytes(kOutMatrix), ten);
  // Fewer terms stop further from a rotation.
  OrthonormalizeMatrixBySeries(M4(kOutMatrix), M4(kM), 3);
  EXPECT_GT(std::fabs(ReadMatrix(kOutMatrix)[1] - 1.0f), 1e-2f);
}

TEST_F(SeriesTest, NonFiniteTermsAndResults) {
  // A NaN element: the determinant does not end the operation, the first term is not finite,
  // so out = the identity x m (the NaN's column all NaN, as 0 x NaN is), and the non-finite
  // result raises the assertion.
  std::array<float, 16> m = kScaled;
  m[5] = kNan;
  PlantMatrix(kM, m);
  OrthonormalizeMatrixBySeries(M4(kOutMatrix), M4(kM), 2);
  const std::array<float, 16> out = ReadMatrix(kOutMatrix);
  for (int i = 0; i < 16; ++i) {
    if (i % 4 == 1) {
      EXPECT_TRUE(std::isnan(out[i])) << i;
    } else {
      EXPECT_EQ(out[i], m[i]) << i;
    }
  }
  EXPECT_EQ(TrapLines(), 1);
  // Huge rows: the terms overflow at once, the sum stays the identity, out = m.
  PlantMatrix(kM, {1e30f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  OrthonormalizeMatrixBySeries(M4(kOutMatrix), M4(kM), 10);
  EXPECT_EQ(ReadMatrix(kOutMatrix)[0], 1e30f);
  EXPECT_EQ(TrapLines(), 1);
}

TEST_F(SeriesTest, TransformByKind) {
  // Kinds 1 and 2 untouched whatever their matrix; 3 and 4 rebuilt from the scale; 5 to 7 repaired
  // in place; 8 becomes 7 with its trailing floats kept.
  for (uint32_t kind = 1; kind <= 8; ++kind) {
    SCOPED_TRACE(kind);
    TransformValue input =
        MakeTransform(kind, {0, 1.2f, 0.5f, -1.2f, 0, 0, 0, 0, 1.2f}, {4, 5, 6}, {2, 3, 4, 9});
    input.m[3] = 9.0f;
    PlantTransform(kOut, input);
    OrthonormalizeTransformBySeries(T(kOut));
    const TransformValue t = ReadTransform(kOut);
    EXPECT_TRUE(SameFloats(t.extra.data(), input.extra.data(), 4));
    EXPECT_TRUE(SameFloats(t.m.data() + 12, input.m.data() + 12, 4));
    if (kind <= 2) {
      EXPECT_TRUE(SameTransform(t, input));
    } else if (kind <= 4) {
      TransformValue e = MakeTransform(kind, {2, 0, 0, 0, 3, 0, 0, 0, 4}, {4, 5, 6}, input.extra);
      EXPECT_TRUE(SameTransform(t, e));
    } else {
      EXPECT_EQ(t.kind, kind == 8 ? 7u : kind);
      EXPECT_NE(t.m[1], 1.2f);  // the series ran
    }
  }
  TransformValue invalid = OfKind(5);
  invalid.kind = 9;
  PlantTransform(kOut, invalid);
  OrthonormalizeTransformBySeries(T(kOut));
  EXPECT_TRUE(SameTransform(ReadTransform(kOut), invalid));
  EXPECT_EQ(TrapLines(), 1);
}

}  // namespace
}  // namespace tavo::engine::transform::test

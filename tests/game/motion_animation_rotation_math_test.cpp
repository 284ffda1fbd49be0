// The animation layer's vector, 3x3 matrix and rotation routines against hand-computed values:
// products and the diagonal rotation, the table slerp (linear branch and the negated arc), the
// arc-cosine slerp, the sine table, the period wrap (also on inputs that would never end), the
// fixed-axis rotations composed into a transform, and the four-float vector routines.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/transform/transform_api.h"
#include "motion/animation/animation_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace animation = motion::animation;

constexpr uint32_t kA = 0x82950000;  // operands and results, 0x100 apart
constexpr uint32_t kB = 0x82950100;
constexpr uint32_t kC = 0x82950200;
constexpr uint32_t kOut = 0x82950300;
constexpr uint32_t kTransform = 0x82950400;

class RotationMathTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantFloat(0x82005DC8, 0.0f);     // the Z rotation's angle offset
    PlantFloat(0x82837510, 1.0e-6f);  // the normalisation threshold
    PlantFloat(0x82009450, 1.0e-5f);  // the snapping threshold
  }
  void PlantFloats(uint32_t address, std::initializer_list<float> values) {
    for (const float v : values) {
      PlantFloat(address, v);
      address += 4;
    }
  }
  std::vector<float> ReadFloats(uint32_t address, size_t count) const {
    std::vector<float> values;
    for (size_t i = 0; i < count; ++i)
      values.push_back(ReadFloat(address + 4 * static_cast<uint32_t>(i)));
    return values;
  }
  // A transform that only translates by (x, y, z).
  void PlantTranslation(float x, float y, float z) {
    engine::transform::kSetTransformIdentity(vdk::GuestPtr<engine::transform::Transform>(kTransform));
    PlantU32(kTransform, 2);
    PlantFloats(kTransform + 52, {x, y, z, 1.0f});
  }
  // The rotation rows and the translation of the transform.
  std::vector<float> Rows() const {
    std::vector<float> rows;
    for (uint32_t r = 0; r < 4; ++r)
      for (uint32_t c = 0; c < 3; ++c)
        rows.push_back(ReadFloat(kTransform + 4 + 16 * r + 4 * c));
    return rows;
  }
};

using Floats = std::vector<float>;

TEST_F(RotationMathTest, LengthAndNormalisation) {
  PlantFloats(kA, {3, 0, 4});
  EXPECT_EQ(animation::kVec3Length(kA), 5.0f);
  animation::kVec3NormalizeOrZero(kA);
  EXPECT_EQ(ReadFloats(kA, 3), (Floats{0.6f, 0.0f, 0.8f}));
  PlantFloats(kA, {0, 0, 0});
  animation::kVec3NormalizeOrZero(kA);
  EXPECT_EQ(ReadFloats(kA, 3), (Floats{0, 0, 0}));
  PlantFloats(kA, {1.0e-7f, 0, 0});  // below the threshold
  animation::kVec3NormalizeOrZero(kA);
  EXPECT_EQ(ReadFloats(kA, 3), (Floats{0, 0, 0}));
}

TEST_F(RotationMathTest, RowVectorTimesMatrix) {
  PlantFloats(kA, {1, 2, 3});
  PlantFloats(kB, {1, 0, 0, 0, 1, 0, 1, 1, 1});
  animation::kVec3TimesMatrix3(kOut, kB, kA);
  EXPECT_EQ(ReadFloats(kOut, 3), (Floats{4, 5, 3}));
}

TEST_F(RotationMathTest, MatrixProductIsGTimesF) {
  const std::initializer_list<float> identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  PlantFloats(kA, {1, 2, 0, 0, 1, 0, 0, 0, 1});  // F
  PlantFloats(kB, {1, 0, 0, 3, 1, 0, 0, 0, 1});  // G
  animation::kMultiplyMatrix3(kOut, kA, kB);
  EXPECT_EQ(ReadFloats(kOut, 9), (Floats{1, 2, 0, 3, 7, 0, 0, 0, 1}));
  PlantFloats(kC, identity);
  animation::kMultiplyMatrix3(kOut, kA, kC);  // G the identity: F
  EXPECT_EQ(ReadFloats(kOut, 9), ReadFloats(kA, 9));
  animation::kMultiplyMatrix3(kOut, kC, kB);  // F the identity: G
  EXPECT_EQ(ReadFloats(kOut, 9), ReadFloats(kB, 9));
}

TEST_F(RotationMathTest, DiagonalRotatedIntoAFrame) {
  PlantFloats(kB, {2, 3, 5});
  PlantFloats(kA, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  animation::kRotateDiagonalMatrix3(kOut, kA, kB);
  EXPECT_EQ(ReadFloats(kOut, 9), (Floats{2, 0, 0, 0, 3, 0, 0, 0, 5}));
  // A quarter turn about Z swaps the first two scales.
  PlantFloats(kA, {0, 1, 0, -1, 0, 0, 0, 0, 1});
  animation::kRotateDiagonalMatrix3(kOut, kA, kB);
  EXPECT_EQ(ReadFloats(kOut, 9), (Floats{3, 0, 0, 0, 2, 0, 0, 0, 5}));
  EXPECT_EQ(ReadFloats(0x828866C0, 9), (Floats{0, 3, 0, -2, 0, 0, 0, 0, 5})) << "the scratch";
}

TEST_F(RotationMathTest, MatrixScalings) {
  PlantFloats(kA, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  PlantFloats(kB, {10, 100, -1});
  animation::ScaleMatrixColumns(kOut, kB, kA);
  EXPECT_EQ(ReadFloats(kOut, 9), (Floats{10, 200, -3, 40, 500, -6, 70, 800, -9}));
  animation::ScaleMatrixRows(kA, kA, kB);  // in place
  EXPECT_EQ(ReadFloats(kA, 9), (Floats{10, 20, 30, 400, 500, 600, -7, -8, -9}));
}

TEST_F(RotationMathTest, LerpIsNotClamped) {
  PlantFloats(kA, {0, 0, 0});
  PlantFloats(kB, {10, 20, 30});
  animation::kVec3Lerp(kOut, kA, kB, 0.25f);
  EXPECT_EQ(ReadFloats(kOut, 3), (Floats{2.5f, 5, 7.5f}));
  animation::kVec3Lerp(kOut, kA, kB, 2.0f);
  EXPECT_EQ(ReadFloats(kOut, 3), (Floats{20, 40, 60}));
}

TEST_F(RotationMathTest, SineTableEntries) {
  animation::kBuildSineTable();
  const auto entry = [&](uint32_t k) { return static_cast<int16_t>(ReadU16(0x82BC96A0 + 2 * k)); };
  EXPECT_EQ(entry(0), 0);
  EXPECT_EQ(entry(1024), 23170);  // 32767 sin(pi/4) = 23169.77, rounded
  EXPECT_EQ(entry(2048), 32767);
  EXPECT_EQ(entry(4096), 0);
  EXPECT_EQ(entry(6144), -32767);
  EXPECT_EQ(entry(8191), -25);  // 32767 sin(-2 pi / 8192) = -25.13, rounded
  EXPECT_EQ(ReadU16(0x82BC96A0 + 2 * 8192), 0u) << "nothing past the table";
}

TEST_F(RotationMathTest, TableSlerpAtZeroAngleIsLinear) {
  animation::kBuildSineTable();
  PlantFloats(kA, {0, 0, 0, 1});
  PlantFloats(kB, {1, 0, 0, 0});
  animation::kSlerpQuatTable(kOut, kA, kB, 0, 0, 0.25f);
  EXPECT_EQ(ReadFloats(kOut, 4), (Floats{0.25f, 0, 0, 0.75f}));
}

TEST_F(RotationMathTest, TableSlerpWithANegativeCosineNegatesTheSecond) {
  animation::kBuildSineTable();
  PlantFloats(kA, {0, 0, 0, 1});
  PlantFloats(kB, {0, 0, 1, 0});
  // 3072 units (135 degrees): the cosine is negative, so the angle becomes 4096 - 3072 = 1024;
  // at t = 0.5 both weights are S(512) / S(1024) = 12539 / 23170, the second one negated.
  animation::kSlerpQuatTable(kOut, kA, kB, 0xFFFF, 3072, 0.5f);
  const float inverse = 1.0f / 23170.0f;
  const float wa = 12539.0f * inverse;
  const float wb = inverse * 12539.0f;
  EXPECT_EQ(ReadFloats(kOut, 4), (Floats{0, 0, -wb, wa}));
}

// The cut-off lies between the table's cosines of 83 units (32701, linear) and 84 units (32699,
// spherical: at t = 0.25 the weights are S(63) / S(84) and S(21) / S(84), 1583 and 528 over 2110).
TEST_F(RotationMathTest, TableSlerpCutOffLiesBetween83And84Units) {
  animation::kBuildSineTable();
  PlantFloats(kA, {0, 0, 0, 1});
  PlantFloats(kB, {1, 0, 0, 0});
  animation::kSlerpQuatTable(kOut, kA, kB, 0, 83, 0.25f);
  EXPECT_EQ(ReadFloats(kOut, 4), (Floats{0.25f, 0, 0, 0.75f}));
  animation::kSlerpQuatTable(kOut, kA, kB, 0, 84, 0.25f);
  const float inverse = 1.0f / 2110.0f;
  EXPECT_EQ(ReadFloats(kOut, 4), (Floats{inverse * 528.0f, 0, 0, 1583.0f * inverse}));
}

TEST_F(RotationMathTest, ArcCosineSlerp) {
  PlantFloats(kA, {0, 0, 0, 1});
  PlantFloats(kB, {0, 0, 1, 0});
  animation::SlerpQuaternion(kOut, kA, kB, 0.0f);
  EXPECT_EQ(ReadFloats(kOut, 4), ReadFloats(kA, 4));
  animation::SlerpQuaternion(kOut, kA, kB, 1.0f);
  EXPECT_NEAR(ReadFloat(kOut + 8), 1.0f, 1e-6f);
  EXPECT_NEAR(ReadFloat(kOut + 12), 0.0f, 1e-6f);
  animation::SlerpQuaternion(kOut, kA, kB, 0.5f);
  EXPECT_NEAR(ReadFloat(kOut + 8), std::numbers::sqrt2_v<float> / 2, 1e-6f);
  EXPECT_NEAR(ReadFloat(kOut + 12), std::numbers::sqrt2_v<float> / 2, 1e-6f);
  // A negative dot product takes the shorter arc: at t = 1 the result is -b.
  PlantFloats(kB, {0, 0, -0.6f, -0.8f});
  animation::SlerpQuaternion(kOut, kA, kB, 1.0f);
  EXPECT_NEAR(ReadFloat(kOut + 8), 0.6f, 1e-6f);
  EXPECT_NEAR(ReadFloat(kOut + 12), 0.8f, 1e-6f);
  // Identical inputs take the linear weights: a for every t.
  animation::SlerpQuaternion(kOut, kA, kA, 0.3f);
  EXPECT_EQ(ReadFloats(kOut, 4), (Floats{0, 0, 0, 1}));
}

TEST_F(RotationMathTest, AngleIndices) {
  PlantFloats(kA, {0, 0, 1, 0});
  PlantFloats(kB, {1, 0, 0, 0});
  EXPECT_EQ(animation::VectorAngleIndex(kA, kA), 0u);
  EXPECT_EQ(animation::QuaternionAngleIndex(kA, kA), 0u);
  // A quarter turn is 2048 table units (the arc cosine and the scale may round a unit down).
  EXPECT_NEAR(animation::VectorAngleIndex(kA, kB), 2048.0, 1.0);
  PlantFloats(kB, {0, 0, -1, 0});
  EXPECT_LE(animation::VectorAngleIndex(kA, kB), 8191u);
}

TEST_F(RotationMathTest, PeriodWrap) {
  struct Case {
    float x, p, value, amount;
  };
  for (const Case& c : {Case{7.5f, 3, 1.5f, 6}, Case{2, 3, 2, 0}, Case{3, 3, 0, 3},
                        Case{0, 3, 0, 0}}) {
    const animation::WrappedValue w = animation::WrapToPeriod(c.x, c.p);
    EXPECT_EQ(w.value, c.value) << c.x << " " << c.p;
    EXPECT_EQ(w.amount, c.amount) << c.x << " " << c.p;
    // The guest entry: x in f1, p in f2; the value back in f1, the amount in f0.
    ctx().f1.f64 = c.x;
    ctx().f2.f64 = c.p;
    CallRaw(0x82140228);
    EXPECT_EQ(ctx().f1.f64, c.value);
    EXPECT_EQ(ctx().f0.f64, c.amount);
  }
}

TEST_F(RotationMathTest, PeriodWrapEndsOnPeriodsThatWouldNeverPassTheValue) {
  // A zero or negative period, and a period below the sum's precision, stop the search.
  EXPECT_EQ(animation::WrapToPeriod(5, 0).value, 5.0f);
  EXPECT_EQ(animation::WrapToPeriod(5, -1).value, 5.0f);
  const animation::WrappedValue big = animation::WrapToPeriod(1.0e9f, 1.0f);
  EXPECT_LE(big.amount, 1.0e9f);
  EXPECT_TRUE(std::isnan(animation::WrapToPeriod(5, std::numeric_limits<float>::quiet_NaN()).value));
}

TEST_F(RotationMathTest, QuarterTurnsComposedIntoATransform) {
  const float quarter = std::numbers::pi_v<float> / 2;
  struct Case {
    const char* name;
    void (*rotate)(uint32_t, float);
    Floats rows;  // three axis rows, then the translation
  };
  const Case cases[] = {
      {"about X", [](uint32_t t, float a) { animation::kApplyAxisRotationA(t, a); },
       {1, 0, 0, 0, 0, 1, 0, -1, 0, 5, 6, 7}},
      {"about Y", [](uint32_t t, float a) { animation::kRotateTransformY(t, a); },
       {0, 0, -1, 0, 1, 0, 1, 0, 0, 5, 6, 7}},
      {"about Z", [](uint32_t t, float a) { animation::kApplyAxisRotationB(t, a); },
       {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 6, 7}},
  };
  // The composition (transform, transform, rotation) applies the rotation first and then the
  // transform: the rotation rows are the rotation's, the translation stays.
  for (const Case& c : cases) {
    PlantTranslation(5, 6, 7);
    c.rotate(kTransform, quarter);
    // The cosine of a quarter turn snaps to exactly zero.
    EXPECT_EQ(Rows(), c.rows) << c.name;
  }
}

TEST_F(RotationMathTest, ZRotationSetsTheAxesAndKeepsTheTranslation) {
  PlantTranslation(5, 6, 7);
  PlantFloat(0x82005DC8, 0.5f);
  animation::kSetTransformRotationZ(kTransform, 0.25f);  // turned by 0.75
  const Floats rows = Rows();
  EXPECT_FLOAT_EQ(rows[0], std::cos(0.75f));
  EXPECT_FLOAT_EQ(rows[1], std::sin(0.75f));
  EXPECT_FLOAT_EQ(rows[3], -std::sin(0.75f));
  EXPECT_FLOAT_EQ(rows[4], std::cos(0.75f));
  EXPECT_EQ(rows[8], 1.0f);
  EXPECT_EQ((Floats{rows[9], rows[10], rows[11]}), (Floats{5, 6, 7}));
  // At a zero angle the Y axis's x is the negated zero sine.
  PlantTranslation(0, 0, 0);
  PlantFloat(0x82005DC8, 0.0f);
  animation::kSetTransformRotationZ(kTransform, 0.0f);
  EXPECT_EQ(std::bit_cast<uint32_t>(Rows()[3]), 0x80000000u);
}

TEST_F(RotationMathTest, FourFloatVectorRoutines) {
  PlantFloats(kA, {1, 0, 0, 9});
  PlantFloats(kB, {0, 1, 0, 9});
  animation::CrossVector3(kOut, kA, kB);
  EXPECT_EQ(ReadFloats(kOut, 4), (Floats{0, 0, 1, 1}));
  PlantFloats(kA, {3, 0, 4, 9});
  animation::NormalizeVector3(kOut, kA);
  EXPECT_EQ(ReadFloats(kOut, 4), (Floats{0.6f, 0, 0.8f, 1}));
  PlantFloats(kA, {1, 2, 3, 9});
  EXPECT_EQ(animation::VectorLengthSquared(kA), 14.0f);
  animation::ScaleVector3(kOut, 0, kA, 2.0f);
  EXPECT_EQ(ReadFloats(kOut, 4), (Floats{2, 4, 6, 1}));
  EXPECT_EQ(animation::SquareScalar(-3.0f), 9.0f);
  animation::SetVector4(kOut, 1, 2, 3, 4);
  EXPECT_EQ(ReadFloats(kOut, 4), (Floats{1, 2, 3, 4}));
  EXPECT_EQ(animation::GetVectorX(kOut), 1.0f);
  EXPECT_EQ(animation::GetVectorY(kOut), 2.0f);
  EXPECT_EQ(animation::GetVectorZ(kOut), 3.0f);
  PlantU32(kA + 32, 0x88);
  PlantU32(kA + 44, 0xBB);
  EXPECT_EQ(animation::GetRecordWord8(kA), 0x88u);
  EXPECT_EQ(animation::GetRecordWord11(kA), 0xBBu);
  animation::SetNodeOpacityValue(kC, 0.5f);
  EXPECT_EQ(ReadFloat(kC + 72), 0.5f);
}

TEST_F(RotationMathTest, NearEquality) {
  PlantFloats(kA, {1, 2, 3, 0});
  PlantFloats(kB, {1, 2, 3.001f, 0});
  EXPECT_EQ(animation::VectorsNearlyEqual(kA, kA), 1u);
  EXPECT_EQ(animation::VectorsNearlyEqual(kA, kB), 0u);
  PlantFloat(kB + 8, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(animation::VectorsNearlyEqual(kA, kB), 1u) << "a NaN difference counts as within";
}

// Each routine reached by its own address and by its other name gives one answer.
TEST_F(RotationMathTest, OtherNamesReachTheSameRoutines) {
  static_assert(animation::kFillLookupTable16.kAddress == animation::kBuildSineTable.kAddress);
  static_assert(animation::kApplyAxisRotationC.kAddress == 0x82140578);
  static_assert(animation::kWrapFramePosition.kAddress == 0x82140228);
  animation::kFillLookupTable16();
  const uint16_t by_other_name = ReadU16(0x82BC96A0 + 2 * 512);
  PlantU16(0x82BC96A0 + 2 * 512, 0);
  animation::kBuildSineTable();
  EXPECT_EQ(ReadU16(0x82BC96A0 + 2 * 512), by_other_name);
  PlantTranslation(5, 6, 7);
  animation::kApplyAxisRotationC(kTransform, 0.5f);
  const Floats by_c = Rows();
  PlantTranslation(5, 6, 7);
  animation::kRotateTransformY(kTransform, 0.5f);
  EXPECT_EQ(Rows(), by_c);
}

}  // namespace
}  // namespace tavo::test

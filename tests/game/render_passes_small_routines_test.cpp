// The passes' small routines through the function table: the point carried by a matrix (its
// component order, the fused steps, a result over the point), the float and half-word helpers,
// the transform's axis rows, the word getter, the screen ring's data pointer cleared and the
// three-float vector routines.
#include <bit>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include <vdk/guest/call.h>

#include "render/passes/passes_api.h"
#include "support/guest_test.h"

namespace tavo::render::passes::test {
namespace {

constexpr uint32_t kPoint = 0x82C40000;
constexpr uint32_t kMatrix = 0x82C40100;
constexpr uint32_t kOut = 0x82C40200;
constexpr uint32_t kB = 0x82C40300;

class SmallRoutinesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
  }
  void PlantVector(uint32_t at, float x, float y, float z) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
  void ExpectVector(uint32_t at, float x, float y, float z) {
    EXPECT_EQ(ReadFloat(at), x);
    EXPECT_EQ(ReadFloat(at + 4), y);
    EXPECT_EQ(ReadFloat(at + 8), z);
  }
  void PlantMatrix(const float (&m)[16]) {
    for (uint32_t i = 0; i < 16; ++i) PlantFloat(kMatrix + 4 * i, m[i]);
  }
};

TEST_F(SmallRoutinesTest, PointByMatrixAddsTheTranslationRow) {
  PlantMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1});
  PlantVector(kPoint, 1, 2, 3);
  kTransformPointByMatrix(kPoint, kMatrix, kOut);
  ExpectVector(kOut, 6, 8, 10);
  ExpectVector(kPoint, 1, 2, 3);
}

// With the result over the point each component is stored before the next is computed: y reads
// the new x, z the new x and y.
TEST_F(SmallRoutinesTest, PointByMatrixOverItsPointReadsTheStoredComponents) {
  // Column 1 and 2 take x in: y' = y + x', z' = z + x' + y'.
  PlantMatrix({1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 10, 0, 0, 1});
  PlantVector(kPoint, 1, 2, 3);
  kTransformPointByMatrix(kPoint, kMatrix, kPoint);
  // x' = 1 + 10 = 11; y' = 2 + 11 = 13; z' = 3 + 13 + 11 = 27 (apart: 11, 3, 6).
  ExpectVector(kPoint, 11, 13, 27);
}

// Each component is y m1j, then z m2j fused onto it, then x m0j fused, then m3j added: the
// products of the fused steps are not rounded.
TEST_F(SmallRoutinesTest, PointByMatrixFusesTheSecondAndThirdProducts) {
  const float e = std::bit_cast<float>(0x3F800001u);  // 1 + 2^-23
  PlantMatrix({e, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 1});
  PlantVector(kPoint, e, 0, 0);
  kTransformPointByMatrix(kPoint, kMatrix, kOut);
  // e x e = 1 + 2^-22 + 2^-46 fused with 0, rounds to 1 + 2^-22; minus 1 is 2^-22.
  EXPECT_EQ(ReadFloat(kOut), std::bit_cast<float>(0x34800000u));
}

// The unfused first step is y's product, z's and then x's are fused onto it. With e x e2 =
// 1 + 3 x 2^-23 + 2^-45: rounded first and then fused with minus 1 it leaves 3 x 2^-23; fused
// onto a minus 1 already held it keeps the 2^-45.
TEST_F(SmallRoutinesTest, PointByMatrixTakesYThenZThenX) {
  const float e = std::bit_cast<float>(0x3F800001u);   // 1 + 2^-23
  const float e2 = std::bit_cast<float>(0x3F800002u);  // 1 + 2^-22
  const float rounded = std::ldexp(3.0f, -23);
  const float exact = rounded + std::ldexp(1.0f, -45);
  // Column 0: y x e2, then x x -1 fused. Column 1: z x e2 onto y's 0, then x x -1 fused.
  PlantMatrix({-1, -1, 0, 0, e2, 0, 0, 0, 0, e2, 0, 0, 0, 0, 0, 1});
  PlantVector(kPoint, 1, e, e);
  kTransformPointByMatrix(kPoint, kMatrix, kOut);
  ExpectVector(kOut, rounded, rounded, 0);
  // Column 0: y x 1 = -1 first, then z x e2 fused onto it.
  PlantMatrix({0, 0, 0, 0, 1, 0, 0, 0, e2, 0, 0, 0, 0, 0, 0, 1});
  PlantVector(kPoint, 0, -1, e);
  kTransformPointByMatrix(kPoint, kMatrix, kOut);
  ExpectVector(kOut, exact, 0, 0);
}

TEST_F(SmallRoutinesTest, FloatSettersHalfWordAndWordGetter) {
  for (uint32_t i = 0; i < 4; ++i) PlantU32(kOut + 4 * i, 0);
  kSetFloat4X(kOut, 1.5f);
  kSetFloat4Y(kOut, 2.5f);
  kSetFloat4Z(kOut, -3.0f);
  kSetFloat4W(kOut, 0.25f);
  EXPECT_EQ(ReadFloat(kOut), 1.5f);
  EXPECT_EQ(ReadFloat(kOut + 4), 2.5f);
  EXPECT_EQ(ReadFloat(kOut + 8), -3.0f);
  EXPECT_EQ(ReadFloat(kOut + 12), 0.25f);
  // A double argument is rounded to single.
  vdk::guest::Call<void(uint32_t, double)>(0x821E10B0, kOut, 1.0 + 0x1p-30);
  EXPECT_EQ(ReadFloat(kOut), 1.0f);
  EXPECT_EQ(kHighHalfSigned(static_cast<int32_t>(0x8001FFFF)), -32767);
  EXPECT_EQ(kHighHalfSigned(0x7FFF0000), 0x7FFF);
  PlantU32(kB + 4, 0xCAFEF00D);
  EXPECT_EQ(kGetWordAt4(kB), 0xCAFEF00Du);
  PlantU32(0x82B27FD4, 0x40000000);
  kClearScreenRingData();
  EXPECT_EQ(ReadU32(0x82B27FD4), 0u);
}

TEST_F(SmallRoutinesTest, AxisRowsAreCopiedAsWords) {
  for (uint32_t i = 0; i < 21; ++i) PlantU32(kMatrix + 4 * i, 0x7F800001 + i);  // NaNs too
  kCopyTransformAxisRows(kMatrix, kOut, kOut + 16, kOut + 32);
  for (uint32_t r = 0; r < 3; ++r) {
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(ReadU32(kOut + 16 * r + 4 * i), 0x7F800001 + 1 + 4 * r + i) << r << " " << i;
    }
  }
}

TEST_F(SmallRoutinesTest, VectorRoutines) {
  PlantVector(kPoint, 1, 2, 3);
  PlantVector(kB, 4, 5, 6);
  kVec3Subtract(kOut, kPoint, kB);
  ExpectVector(kOut, -3, -3, -3);
  kVec3Add(kOut, kPoint, kB);
  ExpectVector(kOut, 5, 7, 9);
  EXPECT_EQ(kVec3Dot(kPoint, kB), 32.0f);
  kVec3Scale(kOut, kPoint, 0.5f);
  ExpectVector(kOut, 0.5f, 1, 1.5f);
  // Out over an input: b - b's own components, then the cross product over a.
  kVec3Subtract(kB, kPoint, kB);
  ExpectVector(kB, -3, -3, -3);
  PlantVector(kB, 0, 1, 0);
  PlantVector(kPoint, 1, 0, 0);
  kVec3Cross(kPoint, kPoint, kB);
  ExpectVector(kPoint, 0, 0, 1);
}

// The dot product starts with the rounded a1 b1, fuses a2 b2 and then a0 b0 onto it; the cross
// product rounds its second product and fuses the first (out[0] = a1 b2 - a2 b1).
TEST_F(SmallRoutinesTest, DotAndCrossRoundAsTheyAreOrdered) {
  const float e = std::bit_cast<float>(0x3F800001u);   // 1 + 2^-23
  const float e2 = std::bit_cast<float>(0x3F800002u);  // 1 + 2^-22
  const float exact = std::ldexp(3.0f, -23) + std::ldexp(1.0f, -45);  // e x e2 - 1
  PlantVector(kPoint, 1, e, 0);
  PlantVector(kB, -1, e2, 0);
  EXPECT_EQ(kVec3Dot(kPoint, kB), std::ldexp(3.0f, -23));
  PlantVector(kPoint, 1, 0, e);
  PlantVector(kB, -1, 0, e2);
  EXPECT_EQ(kVec3Dot(kPoint, kB), std::ldexp(3.0f, -23));
  PlantVector(kPoint, 0, -1, e);
  PlantVector(kB, 0, 1, e2);
  EXPECT_EQ(kVec3Dot(kPoint, kB), exact);
  PlantVector(kPoint, 0, e, 1);
  PlantVector(kB, 0, 1, e2);
  kVec3Cross(kOut, kPoint, kB);
  EXPECT_EQ(ReadFloat(kOut), exact);
}

TEST_F(SmallRoutinesTest, DivideByLengthSquared) {
  PlantVector(kPoint, 2, 0, 0);
  kVec3DivideByLengthSquared(kOut, kPoint);
  ExpectVector(kOut, 0.5f, 0, 0);
  // Not above zero: times K, no division (K planted as 3 to show it).
  PlantFloat(0x82005388, 3.0f);
  PlantVector(kPoint, 0, 0, 0);
  kVec3DivideByLengthSquared(kOut, kPoint);
  ExpectVector(kOut, 0, 0, 0);
  PlantVector(kPoint, 1, 2, 2);
  kVec3DivideByLengthSquared(kPoint, kPoint);
  ExpectVector(kPoint, 3.0f / 9.0f, 2 * (3.0f / 9.0f), 2 * (3.0f / 9.0f));
}

}  // namespace
}  // namespace tavo::render::passes::test

// The renderer's point routines: a point times a matrix (column 3 never read, the translation
// added last, the products fused in their order, in place), the same through a transform record
// whatever its kind, arrays into padded points (fourth words kept, counts of zero and below,
// outputs that overwrite the matrix), and dot-product arrays of packed and padded vectors.
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "render/resources/point_transforms_api.h"
#include "support/guest_test.h"

namespace tavo::render::resources {
namespace {

using engine::transform::Matrix4;
using engine::transform::Transform;
using engine::transform::Vector3;

constexpr uint32_t kMatrix = 0x82400000;
constexpr uint32_t kTransform = 0x82400100;  // kind +0, matrix +4
constexpr uint32_t kPoints = 0x82401000;
constexpr uint32_t kOut = 0x82402000;
constexpr uint32_t kVector = 0x82403000;

using Vec = std::array<float, 3>;

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

class PointTransformsTest : public GuestTest {
 protected:
  void PlantMatrix(uint32_t address, const std::array<float, 16>& m) {
    for (uint32_t i = 0; i < 16; ++i)
      PlantFloat(address + 4 * i, m[i]);
  }
  void PlantVec(uint32_t address, const Vec& v) {
    for (uint32_t i = 0; i < 3; ++i)
      PlantFloat(address + 4 * i, v[i]);
  }
  Vec ReadVec(uint32_t address) const {
    return {ReadFloat(address), ReadFloat(address + 4), ReadFloat(address + 8)};
  }
  void ByMatrix(uint32_t out, uint32_t matrix, uint32_t point) {
    TransformPointByMatrix(vdk::GuestPtr<Vector3>(out), vdk::GuestPtr<Matrix4>(matrix),
                           vdk::GuestPtr<Vector3>(point));
  }
};

// Rows: X axis, Y axis, Z axis, translation; column 3 holds values no routine may read.
constexpr std::array<float, 16> kRotateAndMove{0, 1, 0, 99,    -1, 0, 0, -99,
                                               0, 0, 2, 1e30f, 5,  6, 7, NAN};

TEST_F(PointTransformsTest, PointTimesMatrixIgnoresTheFourthColumn) {
  struct Case {
    std::array<float, 16> m;
    Vec point, expected;
  };
  const Case cases[] = {
      {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1.5f, -2, 3}, {1.5f, -2, 3}},
      {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}, {1, 2, 3}, {6, 8, 10}},
      // x' = x*0 + y*-1 + z*0 + 5, y' = x*1 + 6, z' = z*2 + 7.
      {kRotateAndMove, {1, 2, 3}, {3, 7, 13}},
  };
  for (const Case& c : cases) {
    PlantMatrix(kMatrix, c.m);
    PlantVec(kPoints, c.point);
    PlantU32(kOut + 12, 0xAAAAAAAA);
    ByMatrix(kOut, kMatrix, kPoints);
    EXPECT_EQ(ReadVec(kOut), c.expected);
    EXPECT_EQ(ReadU32(kOut + 12), 0xAAAAAAAAu);  // three floats written
  }
}

TEST_F(PointTransformsTest, ProductsAreFusedInTheirOrderAndTheTranslationAddedLast) {
  // x' = (m00*x + (m20*z + m10*y)) + m30; y' and z' = (m1c*y + (m2c*z + m0c*x)) + m3c. Each case
  // makes every other order of the products differ in the last bit.
  constexpr float kGrain = 1.0f + 0x1p-12f;               // its square is 1 + 2^-11 + 2^-24
  constexpr float kSmall = 0x1p-22f + 0x1p-23f;
  constexpr float kThreeQuarters = 0x1p-24f + 0x1p-25f;   // 0.75 of an ulp of 1
  struct Case {
    const char* what;
    std::array<float, 16> m;
    Vec point;
    std::array<uint32_t, 3> expected;
  };
  const Case cases[] = {
      // The first product is rounded alone: y*m10 for x' (1 + 2^-11, its 2^-24 lost; fusing it
      // last would give 0x3A002000), x*m0c for y' and z'.
      {"x: y product first", {kSmall, 0, 0, 0, kGrain, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 1},
       {1, kGrain, 0}, {0x3A001800, 0, 0}},
      {"y, z: x product first",
       {0, kGrain, kGrain, 0, 0, kSmall, kSmall, 0, 0, 0, 0, 0, 0, -1, -1, 1},
       {kGrain, 1, 0}, {0, 0x3A001800, 0x3A001800}},
      // Then the z product, then the last one: 1 + 2^-24 rounds to 1 (a tie to even) before the
      // 0.75 ulp moves it to 1 + 2^-23, so 2^-23 is left; the other way round gives 2^-22
      // (0x34800000).
      {"then z, then the last",
       {kThreeQuarters, 1, 1, 0, 1, kThreeQuarters, kThreeQuarters, 0, 0x1p-24f, 0x1p-24f,
        0x1p-24f, 0, -1, -1, -1, 1},
       {1, 1, 1}, {0x34000000, 0x34000000, 0x34000000}},
      // The first product rounded alone, the z product fused onto it: (1 + 2^-12)^2 rounds to
      // 1 + 2^-11 and the 2^-24 added to it ties back down, so 2^-11 is left; the z product
      // first, with the inexact one fused onto it, keeps 1 + 2^-11 + 2^-23 (0x3A000800).
      {"the z product after the first",
       {0, kGrain, kGrain, 0, kGrain, 0, 0, 0, 0x1p-24f, 0x1p-24f, 0x1p-24f, 0, -1, -1, -1, 1},
       {kGrain, kGrain, 1}, {0x3A000000, 0x3A000000, 0x3A000000}},
      // The last multiply-add fused in double, then rounded to single: 2^-24 (1 + 2^-23) times
      // (1 - 2^-23) plus 1 + 2^-23 is 1 + 3 * 2^-24 in double, which ties to even at
      // 1 + 2^-22 (0x3F800002); one rounding straight to single gives 1 + 2^-23 (0x3F800001).
      {"double, then single",
       {0x1.000002p-24f, 0, 0, 0, 0x1.000002p+0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
       {0x1.fffffcp-1f, 1, 0}, {0x3F800002, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantMatrix(kMatrix, c.m);
    PlantVec(kPoints, c.point);
    ByMatrix(kOut, kMatrix, kPoints);
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(ReadU32(kOut + 4 * i), c.expected[i]) << i;
    // In place: the point is read whole first, so the result is the same.
    ByMatrix(kPoints, kMatrix, kPoints);
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(ReadU32(kPoints + 4 * i), c.expected[i]) << i;
  }
  PlantMatrix(kMatrix, kRotateAndMove);
  PlantVec(kPoints, {1, 2, 3});
  ByMatrix(kPoints, kMatrix, kPoints);
  EXPECT_EQ(ReadVec(kPoints), (Vec{3, 7, 13}));
}

TEST_F(PointTransformsTest, ThroughARecordTheKindIsNotRead) {
  for (uint32_t kind : {1u, 2u, 5u, 8u, 0u, 77u}) {
    SCOPED_TRACE(kind);
    PlantU32(kTransform, kind);  // an identity kind with a translation in its matrix
    PlantMatrix(kTransform + 4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1});
    PlantVec(kPoints, {1, 2, 3});
    TransformPointIgnoringKind(vdk::GuestPtr<Vector3>(kOut), vdk::GuestPtr<Transform>(kTransform),
                               vdk::GuestPtr<Vector3>(kPoints));
    EXPECT_EQ(ReadVec(kOut), (Vec{11, 22, 33}));
  }
}

TEST_F(PointTransformsTest, ArraysFillPaddedPointsAndKeepTheirFourthWords) {
  PlantU32(kTransform, 1);
  PlantMatrix(kTransform + 4, kRotateAndMove);
  const std::vector<Vec> points{{1, 2, 3}, {0, 0, 0}, {-1, 1, 0.5f}};
  for (uint32_t i = 0; i < points.size(); ++i)
    PlantVec(kPoints + 12 * i, points[i]);
  for (uint32_t i = 0; i < 4; ++i)
    PlantU32(kOut + 16 * i + 12, 0xF0F0F000 + i);
  PlantU32(kOut + 48, 0x12345678);  // the entry after the last
  TransformPointArray(3, vdk::GuestPtr<Vector3>(kPoints), vdk::GuestPtr<PaddedPoint>(kOut),
                      vdk::GuestPtr<Transform>(kTransform));
  EXPECT_EQ(ReadVec(kOut), (Vec{3, 7, 13}));
  EXPECT_EQ(ReadVec(kOut + 16), (Vec{5, 6, 7}));
  EXPECT_EQ(ReadVec(kOut + 32), (Vec{4, 5, 8}));
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(ReadU32(kOut + 16 * i + 12), 0xF0F0F000 + i);
  EXPECT_EQ(ReadU32(kOut + 48), 0x12345678u);

  for (int32_t count : {0, -1, -3, INT32_MIN}) {
    SCOPED_TRACE(count);
    PlantU32(kOut, 0x55555555);
    TransformPointArray(count, vdk::GuestPtr<Vector3>(kPoints), vdk::GuestPtr<PaddedPoint>(kOut),
                        vdk::GuestPtr<Transform>(kTransform));
    EXPECT_EQ(ReadU32(kOut), 0x55555555u);
  }
}

TEST_F(PointTransformsTest, AnArrayOverwritingTheMatrixCarriesLaterPointsByTheNewValues) {
  // The outputs start 16 bytes before the translation row: the first one lands on row 2 (its
  // fourth word on m23), the second on the translation row.
  PlantU32(kTransform, 2);
  PlantMatrix(kTransform + 4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
  PlantVec(kPoints, {0, 0, 0});
  PlantVec(kPoints + 12, {0, 0, 1});
  TransformPointArray(2, vdk::GuestPtr<Vector3>(kPoints),
                      vdk::GuestPtr<PaddedPoint>(kTransform + 4 + 32),
                      vdk::GuestPtr<Transform>(kTransform));
  // Point 0 gives (1, 2, 3) into row 2; point 1 is (0, 0, 1) times the new row 2 plus (1, 2, 3).
  EXPECT_EQ(ReadVec(kTransform + 4 + 32), (Vec{1, 2, 3}));
  EXPECT_EQ(ReadVec(kTransform + 4 + 48), (Vec{2, 4, 6}));
}

TEST_F(PointTransformsTest, DotProductArraysOfPackedAndPaddedVectors) {
  const float y = 1.0f + 0x1p-12f;
  const std::vector<Vec> vectors{{1, 2, 3}, {1, y, 0}, {-0.0f, 0, 0}, {INFINITY, 0, 0}};
  PlantVec(kVector, {0x1p-22f + 0x1p-23f, y, 0.5f});
  for (uint32_t i = 0; i < vectors.size(); ++i) {
    PlantVec(kPoints + 12 * i, vectors[i]);          // packed
    PlantVec(kPoints + 0x100 + 16 * i, vectors[i]);  // padded, with a fourth word
    PlantU32(kPoints + 0x100 + 16 * i + 12, i == 0 ? Bits(NAN) : 0xFFFFFFFF);
  }
  // 1 x (2^-22 + 2^-23), then 2 x y and 3 x 0.5 fused, each rounded: 3.5004888 (0x40600802);
  // 1 x ... + y x y fused (0x3F801004);
  // -0 x ... = -0, + 0 x y, + 0 x 0.5 fused: +0; infinity x the tiny factor: infinity.
  const std::vector<uint32_t> expected{0x40600802, 0x3F801004, Bits(0.0f), Bits(INFINITY)};
  for (bool padded : {false, true}) {
    SCOPED_TRACE(padded);
    PlantBytes(kOut, std::vector<uint8_t>(32, 0xCC));
    if (padded) {
      DotProductArray16(4, vdk::GuestPtr<PaddedPoint>(kPoints + 0x100),
                        vdk::GuestPtr<vdk::be_f32>(kOut), vdk::GuestPtr<Vector3>(kVector));
    } else {
      DotProductArray12(4, vdk::GuestPtr<Vector3>(kPoints), vdk::GuestPtr<vdk::be_f32>(kOut),
                        vdk::GuestPtr<Vector3>(kVector));
    }
    for (uint32_t i = 0; i < 4; ++i)
      EXPECT_EQ(ReadU32(kOut + 4 * i), expected[i]) << i;
    EXPECT_EQ(ReadU32(kOut + 16), 0xCCCCCCCCu);  // packed outputs, four of them
  }
  for (int32_t count : {0, -1}) {
    PlantU32(kOut, 0x77777777);
    DotProductArray16(count, vdk::GuestPtr<PaddedPoint>(kPoints + 0x100),
                      vdk::GuestPtr<vdk::be_f32>(kOut), vdk::GuestPtr<Vector3>(kVector));
    DotProductArray12(count, vdk::GuestPtr<Vector3>(kPoints), vdk::GuestPtr<vdk::be_f32>(kOut),
                      vdk::GuestPtr<Vector3>(kVector));
    EXPECT_EQ(ReadU32(kOut), 0x77777777u);
  }
}

}  // namespace
}  // namespace tavo::render::resources

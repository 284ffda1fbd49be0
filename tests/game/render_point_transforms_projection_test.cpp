// Projection by camera kind: the parallel and perspective mappings against hand-computed points,
// kinds outside 100 to 103, counts of zero, in-place arrays and the centred variant.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/resources/point_transforms_api.h"
#include "support/guest_test.h"

namespace tavo::render::resources {
namespace {

// Literal layout: camera +0 kind, +104 focal factor, +108/+112 horizontal and vertical scales,
// +120/+124 the centre; points are four words 16 bytes apart.
constexpr uint32_t kCamera = 0x82600000, kIn = 0x82600200, kOut = 0x82600400;
constexpr uint32_t kUntouched = 0x7FC0DEAD;

class ProjectionTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantFloat(kCamera + 104, 100.0f);
    PlantFloat(kCamera + 108, -1.0f);
    PlantFloat(kCamera + 112, -2.0f);
    PlantFloat(kCamera + 120, 640.0f);
    PlantFloat(kCamera + 124, 360.0f);
    for (uint32_t i = 0; i < 16; ++i)
      PlantU32(kOut + 4 * i, kUntouched);
  }
  void PlantPoint(uint32_t at, float x, float y, float z, uint32_t fourth = 0x12345678) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
    PlantU32(at + 12, fourth);
  }
  void Project(uint32_t kind, int32_t count, uint32_t in = kIn, uint32_t out = kOut) {
    PlantU32(kCamera, kind);
    ProjectPointArray(vdk::GuestPtr<core::Camera>(kCamera), count, vdk::GuestPtr<PaddedPoint>(in),
                      vdk::GuestPtr<PaddedPoint>(out));
  }
  std::vector<float> Xyz(uint32_t at) const {
    return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)};
  }
};

TEST_F(ProjectionTest, KindsMapPointsByHand) {
  struct Case {
    uint32_t kind;
    float in[3];
    std::vector<float> out;
  };
  const Case cases[] = {
      // Parallel: x * -1 + 640, y * -2 + 360, depth value the numerator; z not read.
      {100, {3, -1, 999}, {637, 362, kProjectionNumerator}},
      {101, {3, -1, -5}, {637, 362, kProjectionNumerator}},
      // Perspective: r = 1/10, k = r * 100 = 10: x = 2 * 10 * -1 + 640, y = 4 * 10 * -2 + 360.
      {102, {2, 4, 10}, {620, 280, 0.1f * kProjectionDepthScale}},
      {103, {2, 4, 10}, {620, 280, 0.1f * kProjectionDepthScale}},
      // Twice the depth halves the offsets from the centre.
      {103, {2, 4, 20}, {630, 320, 0.05f * kProjectionDepthScale}},
      // On the axis: exactly the centre.
      {102, {0, 0, 7}, {640, 360, (1.0f / 7.0f) * kProjectionDepthScale}},
  };
  for (const Case& c : cases) {
    PlantPoint(kIn, c.in[0], c.in[1], c.in[2]);
    PlantU32(kOut + 12, kUntouched);
    Project(c.kind, 1);
    EXPECT_EQ(Xyz(kOut), c.out) << c.kind << " z " << c.in[2];
    EXPECT_EQ(ReadU32(kOut + 12), kUntouched) << "the fourth word is not written";
  }
}

TEST_F(ProjectionTest, OtherKindsAndEmptyCountsWriteNothing) {
  PlantPoint(kIn, 1, 2, 3);
  for (uint32_t kind : {99u, 104u, 0u, 0xFFFFFFFFu})
    Project(kind, 1);
  for (uint32_t kind : {100u, 103u}) {
    Project(kind, 0);
    Project(kind, -3);
  }
  for (uint32_t i = 0; i < 16; ++i)
    EXPECT_EQ(ReadU32(kOut + 4 * i), kUntouched) << i;
}

TEST_F(ProjectionTest, InPlaceEqualsTwoArrays) {
  for (uint32_t kind : {100u, 103u}) {
    for (uint32_t i = 0; i < 3; ++i)
      PlantPoint(kIn + 16 * i, 1.0f + i, -2.0f * i, 3.0f + 5 * i);
    Project(kind, 3);
    const std::vector<uint8_t> apart = ReadBytes(kOut, 48);
    Project(kind, 3, kIn, kIn);
    std::vector<uint8_t> in_place = ReadBytes(kIn, 48);
    for (uint32_t i = 0; i < 3; ++i)  // the fourth words stay the input's
      for (uint32_t b = 0; b < 4; ++b)
        in_place[16 * i + 12 + b] = apart[16 * i + 12 + b];
    EXPECT_EQ(in_place, apart) << kind;
  }
}

TEST_F(ProjectionTest, CentredVariantIsPerspectiveWithoutTheCentre) {
  PlantPoint(kIn, 2, 4, 10);
  PlantU32(kCamera, 100);
  ProjectPointArrayCentred(vdk::GuestPtr<core::Camera>(kCamera), 1, vdk::GuestPtr<PaddedPoint>(kIn),
                           vdk::GuestPtr<PaddedPoint>(kOut));
  EXPECT_EQ(Xyz(kOut), (std::vector<float>{-20, -80, 0.1f * kProjectionDepthScale}));
}

}  // namespace
}  // namespace tavo::render::resources

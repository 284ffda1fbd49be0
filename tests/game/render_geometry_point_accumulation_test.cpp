// Adding a weighted point array (weight, x, y, z floats, 16 bytes a point) into another: equal
// counts add the points times the weight (fused) and overwrite the source weights; a longer source
// is spread over the destination, a shorter one interpolated; the interpolation never reads the
// record after the last source point, and differing counts with one of them 0 do nothing.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "render/geometry/geometry_api.h"
#include "support/guest_test.h"

namespace {

using tavo::render::geometry::AccumulateResampledPoints;

constexpr uint32_t kSource = 0x82600000;
constexpr uint32_t kDestination = 0x82601000;

struct Point {
  float weight, x, y, z;
};

class PointAccumulationTest : public GuestTest {
 protected:
  void PlantPoint(uint32_t base, uint32_t index, Point p) {
    const uint32_t at = base + 16 * index;
    PlantFloat(at, p.weight);
    PlantFloat(at + 4, p.x);
    PlantFloat(at + 8, p.y);
    PlantFloat(at + 12, p.z);
  }
  void ExpectPoint(uint32_t base, uint32_t index, Point p) {
    SCOPED_TRACE(index);
    const uint32_t at = base + 16 * index;
    EXPECT_EQ(std::bit_cast<uint32_t>(ReadFloat(at)), std::bit_cast<uint32_t>(p.weight));
    EXPECT_EQ(std::bit_cast<uint32_t>(ReadFloat(at + 4)), std::bit_cast<uint32_t>(p.x));
    EXPECT_EQ(std::bit_cast<uint32_t>(ReadFloat(at + 8)), std::bit_cast<uint32_t>(p.y));
    EXPECT_EQ(std::bit_cast<uint32_t>(ReadFloat(at + 12)), std::bit_cast<uint32_t>(p.z));
  }
};

TEST_F(PointAccumulationTest, EqualCountsAddFusedAndOverwriteTheSourceWeights) {
  // x: (1 + 2^-12)^2 - 1 is 2^-11 + 2^-24 fused; rounded first it would be 2^-11.
  const float a = 1.0f + std::ldexp(1.0f, -12);
  PlantPoint(kSource, 0, {7.0f, a, 1.5f, -2.0f});
  PlantPoint(kSource, 1, {8.0f, 4.0f, 0.0f, 0.25f});
  PlantPoint(kDestination, 0, {3.0f, -1.0f, 10.0f, 1.0f});
  PlantPoint(kDestination, 1, {0.5f, 1.0f, 2.0f, 3.0f});
  AccumulateResampledPoints(kSource, kDestination, 2, 2, a);
  ExpectPoint(kSource, 0, {a, a, 1.5f, -2.0f});
  ExpectPoint(kSource, 1, {a, 4.0f, 0.0f, 0.25f});
  const float fused = std::ldexp(1.0f, -11) + std::ldexp(1.0f, -24);
  ExpectPoint(kDestination, 0,
              {3.0f, fused, static_cast<float>(std::fma(1.5, a, 10.0)),
               static_cast<float>(std::fma(-2.0, a, 1.0))});
  ExpectPoint(kDestination, 1,
              {0.5f, static_cast<float>(std::fma(4.0, a, 1.0)), 2.0f,
               static_cast<float>(std::fma(0.25, a, 3.0))});
}

TEST_F(PointAccumulationTest, ALongerSourceSpreadsItsWeightAcrossBoundaries) {
  // Four points into two, weight 1: shares 0.5, 0.5, then 0.5 of point 2 into point 0 and 0 into
  // point 1, then 0.5 of point 3 into point 1.
  for (uint32_t i = 0; i < 4; ++i) {
    PlantPoint(kSource, i, {9.0f, static_cast<float>(i + 1), 10.0f * (i + 1), -1.0f});
  }
  PlantPoint(kDestination, 0, {1.0f, 0.0f, 0.0f, 0.0f});
  PlantPoint(kDestination, 1, {0.0f, 0.0f, 0.0f, 0.0f});
  AccumulateResampledPoints(kSource, kDestination, 4, 2, 1.0f);
  ExpectPoint(kDestination, 0, {2.5f, 3.0f, 30.0f, -1.5f});
  ExpectPoint(kDestination, 1, {0.5f, 2.0f, 20.0f, -0.5f});
  ExpectPoint(kSource, 0, {9.0f, 1.0f, 10.0f, -1.0f});  // the source is not written
}

TEST_F(PointAccumulationTest, ASpreadWhosePositionRoundsUpToTheCountStaysInTheDestination) {
  // 14336 points into 14329: the running position, a sum of rounded steps, reaches 14329.998 at
  // source point 14334, whose truncation is the destination's count: that share goes to the last
  // destination point, and the record after the destination stays as it was.
  constexpr uint32_t n = 14336;
  constexpr uint32_t m = 14329;
  constexpr uint32_t kLongSource = 0x82700000;
  constexpr uint32_t kLongDestination = 0x82800000;
  for (uint32_t i = 0; i < n; ++i) PlantPoint(kLongSource, i, {1.0f, 1.0f, 1.0f, 1.0f});
  for (uint32_t j = 0; j < m; ++j) PlantPoint(kLongDestination, j, {0.0f, 0.0f, 0.0f, 0.0f});
  PlantPoint(kLongDestination, m, {7.0f, 7.0f, 7.0f, 7.0f});
  AccumulateResampledPoints(kLongSource, kLongDestination, n, m, 1.0f);
  ExpectPoint(kLongDestination, m, {7.0f, 7.0f, 7.0f, 7.0f});
  EXPECT_GT(ReadFloat(kLongDestination + 16 * (m - 1)), 0.0f);
}

TEST_F(PointAccumulationTest, AShorterSourceIsInterpolatedWithoutReadingPastItsEnd) {
  // Two points into four, weight 2: positions 0, 0.5, 1, 1.5. Past the last source point its
  // upper neighbour is itself, so the record after it (not a number here) is never read.
  PlantPoint(kSource, 0, {0.0f, 2.0f, -4.0f, 1.0f});
  PlantPoint(kSource, 1, {0.0f, 6.0f, 8.0f, 1.0f});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  PlantPoint(kSource, 2, {nan, nan, nan, nan});
  for (uint32_t j = 0; j < 4; ++j) PlantPoint(kDestination, j, {1.0f, 1.0f, 0.0f, 0.0f});
  AccumulateResampledPoints(kSource, kDestination, 2, 4, 2.0f);
  ExpectPoint(kDestination, 0, {3.0f, 5.0f, -8.0f, 2.0f});
  ExpectPoint(kDestination, 1, {3.0f, 9.0f, 4.0f, 2.0f});
  ExpectPoint(kDestination, 2, {3.0f, 13.0f, 16.0f, 2.0f});
  ExpectPoint(kDestination, 3, {3.0f, 13.0f, 16.0f, 2.0f});
}

TEST_F(PointAccumulationTest, DifferingCountsWithOneOfThemZeroDoNothing) {
  // The records past an empty array hold values that would show if they were read or written.
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    uint32_t source_count;
    uint32_t destination_count;
  };
  const Case cases[] = {{0, 0}, {0, 3}, {3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source_count);
    for (uint32_t i = 0; i < 3; ++i) {
      PlantPoint(kSource, i, {inf, inf, inf, inf});
      PlantPoint(kDestination, i, {1.0f, 2.0f, 3.0f, 4.0f});
    }
    AccumulateResampledPoints(kSource, kDestination, c.source_count, c.destination_count, 1.0f);
    for (uint32_t i = 0; i < 3; ++i) ExpectPoint(kDestination, i, {1.0f, 2.0f, 3.0f, 4.0f});
  }
}

}  // namespace

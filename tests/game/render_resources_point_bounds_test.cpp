// The shadow map's point bounds: reset, growth from a cleared and a reset box, NaN and equal
// coordinates, order independence, the corner table, the overlap test with touching and separated
// boxes, and the copy.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "render/resources/shadow_math_api.h"
#include "support/guest_test.h"

namespace tavo::render::resources {
namespace {

// Literal layout of a box: +0 minX, minY, minZ, +12 maxX, maxY, maxZ, +24 the set byte.
constexpr uint32_t kA = 0x82600000, kB = 0x82600040, kPoint = 0x82600080, kCorners = 0x82600100;

using Box = std::array<float, 6>;  // min x, y, z, max x, y, z

// Boxes and points live in guest memory as raw words, so each expectation checks the byte layout
// along with the arithmetic. kA and kB lie 64 bytes apart, which keeps two 25-byte boxes from
// overlapping.
class PointBoundsTest : public GuestTest {
 protected:
  vdk::GuestPtr<PointBounds> At(uint32_t a) const { return vdk::GuestPtr<PointBounds>(a); }
  void PlantBox(uint32_t at, const Box& box, uint8_t set) {
    for (uint32_t k = 0; k < 6; ++k)
      PlantFloat(at + 4 * k, box[k]);
    PlantU8(at + 24, set);
  }
  // The corners come back as floats. A NaN corner would never compare equal here, so the NaN tests
  // read words or bytes instead.
  Box ReadBox(uint32_t at) const {
    Box box;
    for (uint32_t k = 0; k < 6; ++k)
      box[k] = ReadFloat(at + 4 * k);
    return box;
  }
  // Plants the point at kPoint, then grows the box through one of two entry points. The tests
  // expect the same results from both.
  void Add(uint32_t box, float x, float y, float z, bool second_entry = false) {
    PlantFloat(kPoint, x);
    PlantFloat(kPoint + 4, y);
    PlantFloat(kPoint + 8, z);
    PlantU32(kPoint + 12, 0x7F800001);  // a fourth float after the point is not read
    const vdk::GuestPtr<engine::transform::Vector3> p(kPoint);
    second_entry ? AddPointToBoundsB(At(box), p) : AddPointToBounds(At(box), p);
  }
  // The second box has its set byte at 0, yet most cases still expect an overlap, so a clear set
  // byte must not make a box count as empty.
  uint32_t Overlap(const Box& a, const Box& b) {
    PlantBox(kA, a, 1);
    PlantBox(kB, b, 0);
    return PointBoundsOverlap(At(kA), At(kB));
  }
};

TEST_F(PointBoundsTest, ResetThenOnePointBecomesThatPoint) {
  PlantBox(kA, {1, 2, 3, 4, 5, 6}, 0);
  EXPECT_EQ(ResetPointBounds(At(kA)).address(), kA);
  // Stored corners compete once set is 1, so the single-point result below needs a starting
  // minimum of at least 5 and a starting maximum of at most -4.
  EXPECT_EQ(ReadBox(kA), (Box{kBoundsInitMin, kBoundsInitMin, kBoundsInitMin, kBoundsInitMax,
                              kBoundsInitMax, kBoundsInitMax}));
  EXPECT_EQ(ReadU8(kA + 24), 1);
  for (bool second : {false, true}) {
    ResetPointBounds(At(kA));
    Add(kA, 3, -4, 5, second);
    EXPECT_EQ(ReadBox(kA), (Box{3, -4, 5, 3, -4, 5})) << second;
    EXPECT_EQ(ReadU8(kA + 24), 1);
  }
}

TEST_F(PointBoundsTest, ResetCornersBeyondThePointSurvive) {
  // With set 1 the stored corners compete: a minimum below the point and a maximum above it stay.
  PlantBox(kA, {-10, 0, 0, 10, 0, 0}, 1);
  Add(kA, 1, 1, -1);
  // On x, 1 lies inside -10..10 and changes nothing. On y it raises the maximum from 0 to 1, and
  // on z, -1 lowers the minimum from 0.
  EXPECT_EQ(ReadBox(kA), (Box{-10, 0, -1, 10, 1, 0}));
}

TEST_F(PointBoundsTest, AClearedBoxTakesTheFirstPointWhateverItHeld) {
  for (bool second : {false, true}) {
    // These corners enclose the point, so if they competed the box would stay as it is. Getting 7,
    // 8, 9 twice shows they were overwritten.
    PlantBox(kA, {-100, -100, -100, 100, 100, 100}, 0);
    Add(kA, 7, 8, 9, second);
    EXPECT_EQ(ReadBox(kA), (Box{7, 8, 9, 7, 8, 9})) << second;
    EXPECT_EQ(ReadU8(kA + 24), 1) << second;
  }
}

TEST_F(PointBoundsTest, EqualAndNanCoordinatesAreStored) {
  PlantBox(kA, {0.0f, 1, 1, 2, 2, 2}, 1);
  Add(kA, -0.0f, 1, 2);  // equal to the corners: the point's value is stored (-0 for +0)
  // Float comparison treats -0 and +0 as equal, so only the raw word proves the store. The box
  // comparison after it would pass either way.
  EXPECT_EQ(ReadU32(kA), 0x80000000u);
  EXPECT_EQ(ReadBox(kA), (Box{-0.0f, 1, 1, 2, 2, 2}));
  const uint32_t nan = 0x7FC12345;
  PlantFloat(kPoint, 0.5f);
  PlantU32(kPoint + 4, nan);
  PlantFloat(kPoint + 8, 1.5f);
  AddPointToBounds(At(kA), vdk::GuestPtr<engine::transform::Vector3>(kPoint));
  EXPECT_EQ(ReadU32(kA + 4), nan) << "the NaN is moved as its word, into the minimum";
  EXPECT_EQ(ReadU32(kA + 16), nan) << "and into the maximum";
  // The NaN on y leaves the other axes alone: 0.5 lies above the x minimum, and 1.5 lies below the
  // z maximum of 2.
  EXPECT_EQ(ReadFloat(kA), -0.0f);
  EXPECT_EQ(ReadFloat(kA + 20), 2.0f);
}

TEST_F(PointBoundsTest, AnyOrderGivesTheSameBox) {
  const std::vector<std::array<float, 3>> points = {
      {1, 5, -2}, {-3, 0.5f, 4}, {2, -6, 0}, {0, 0, 9}};
  const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}};
  for (const auto& order : orders) {
    PlantBox(kA, {}, 0);
    // Odd-numbered points go through the second entry, so both entries take turns growing one box.
    for (int i : order)
      Add(kA, points[i][0], points[i][1], points[i][2], i % 2 == 1);
    // Point 1 gives the minimum x, point 2 the minimum y and maximum x, point 0 the minimum z and
    // maximum y, and point 3 the maximum z.
    EXPECT_EQ(ReadBox(kA), (Box{-3, -6, -2, 2, 5, 9}));
  }
}

TEST_F(PointBoundsTest, CornersFollowTheTable) {
  PlantBox(kA, {1, 2, 3, 4, 5, 6}, 0);  // set is not read
  GetPointBoundsCorners(At(kA), vdk::GuestPtr<vdk::be_f32>(kCorners));
  // Six distinct inputs make each output traceable to its source. Four corners at minimum z go
  // round the rectangle, then the same four follow at maximum z.
  const float expected[24] = {1, 2, 3, 1, 5, 3, 4, 5, 3, 4, 2, 3,
                              1, 2, 6, 1, 5, 6, 4, 5, 6, 4, 2, 6};
  for (uint32_t k = 0; k < 24; ++k)
    EXPECT_EQ(ReadFloat(kCorners + 4 * k), expected[k]) << k;
  // A box of zero size still yields eight corners, all the same point.
  PlantBox(kA, {-1, 0.5f, 8, -1, 0.5f, 8}, 1);
  GetPointBoundsCorners(At(kA), vdk::GuestPtr<vdk::be_f32>(kCorners));
  for (uint32_t c = 0; c < 8; ++c)
    EXPECT_EQ((std::vector<float>{ReadFloat(kCorners + 12 * c), ReadFloat(kCorners + 12 * c + 4),
                                  ReadFloat(kCorners + 12 * c + 8)}),
              (std::vector<float>{-1, 0.5f, 8}))
        << c;
}

TEST_F(PointBoundsTest, OverlapByTouchingGapAndNan) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Box unit{0, 0, 0, 1, 1, 1};
  struct Case {
    Box b;
    uint32_t overlap;
    const char* what;
  };
  // Boxes are apart only when one minimum is strictly greater than the other maximum on some axis.
  // A minimum x of 1 against a maximum of 1 still overlaps, while 1.001 does not. Comparisons with
  // NaN are false, so that axis cannot separate, but a later axis still can: 5 > 1 on z.
  const Case cases[] = {
      {{0.5f, 0.5f, 0.5f, 2, 2, 2}, 1, "crossing"},
      {{1, 0, 0, 2, 1, 1}, 1, "a shared face"},
      {{1, 1, 0, 2, 2, 1}, 1, "a shared edge"},
      {{1, 1, 1, 2, 2, 2}, 1, "a shared corner"},
      {{-1, 0, 0, 0, 1, 1}, 1, "a shared face below on x"},
      {{0, -1, 0, 1, 0, 1}, 1, "a shared face below on y"},
      {{-1, -1, -1, 0, 0, 0}, 1, "a shared corner below"},
      {{-5, -5, -5, 5, 5, 5}, 1, "enclosing"},
      {{1.001f, 0, 0, 2, 1, 1}, 0, "a gap above on x"},
      {{-2, 0, 0, -0.001f, 1, 1}, 0, "a gap below on x"},
      {{0, 1.5f, 0, 1, 2, 1}, 0, "a gap above on y"},
      {{0, -2, 0, 1, -1, 1}, 0, "a gap below on y"},
      {{-9, -9, 1.25f, 9, 9, 2}, 0, "a gap above on z, overlapping on x and y"},
      {{0, 0, -3, 1, 1, -2}, 0, "a gap below on z"},
      {{nan, nan, nan, nan, nan, nan}, 1, "NaN never separates"},
      {{nan, 0, 5, nan, 1, 6}, 0, "a NaN axis, then a gap on z"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Overlap(unit, c.b), c.overlap) << c.what;
}

TEST_F(PointBoundsTest, CopyTakesEveryFieldAndReturnsTheDestination) {
  PlantBox(kA, {-1, -2, -3, 4, 5, 6}, 0);
  PlantU32(kA + 8, 0x7FA00001);  // a signalling NaN moves unchanged
  // The destination starts with other corners and the opposite set byte, so a field left out of
  // the copy would show.
  PlantBox(kB, {9, 9, 9, 9, 9, 9}, 1);
  EXPECT_EQ(CopyPointBounds(At(kB), At(kA)).address(), kB);
  // The 25 bytes are six floats and the set byte. Comparing bytes also covers the NaN, which would
  // fail a float comparison with itself.
  EXPECT_EQ(ReadBytes(kB, 25), ReadBytes(kA, 25));
  EXPECT_EQ(ReadU8(kB + 24), 0) << "a set of 0 is copied as 0";
}

}  // namespace
}  // namespace tavo::render::resources

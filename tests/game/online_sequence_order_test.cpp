// Sequence-number distance and order with wrap-around, and the core runtime's socket-address
// order, on numbers and addresses planted in guest memory.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/numbers/sequence_order.h"

namespace {

namespace core = tavo::online::core_runtime;

constexpr uint32_t kA = 0x82600000;
constexpr uint32_t kB = 0x82600002;  // adjacent halfwords: each read is of its own two bytes

class SequenceOrderTest : public OnlineTest {
 protected:
  // The order functions take guest addresses, not values, so each pair has to be planted before
  // the calls that compare it.
  void Plant(uint16_t a, uint16_t b) {
    PlantU16(kA, a);
    PlantU16(kB, b);
  }
};

TEST_F(SequenceOrderTest, DistanceCorrectsForTheWrap) {
  struct Case {
    uint16_t a, b;
    // 32 bits wide because the range runs from -0x8000 to +0x8000, and the upper end does not fit
    // in an int16_t.
    int32_t distance;
  };
  // The distance is a - b, moved by 0x10000 once its size reaches 0x8000: 0x0002 - 0xFFFE is
  // -65532, which becomes 4. At exactly half the range the sign therefore flips: 0x8000 - 0 gives
  // -0x8000, and 0 - 0x8000 gives +0x8000.
  const Case cases[] = {
      {5, 3, 2},
      {3, 5, -2},
      {0x0002, 0xFFFE, 4},
      {0xFFFE, 0x0002, -4},
      {0x8000, 0, -0x8000},
      {0, 0x8000, 0x8000},
      {7, 7, 0},
      {0x7FFF, 0, 0x7FFF},
      {0, 0x7FFF, -0x7FFF},
      {0xFFFF, 0, -1},
      {0, 0xFFFF, 1},
  };
  for (const Case& c : cases) {
    Plant(c.a, c.b);
    EXPECT_EQ(core::SequenceDistance(kA, kB), c.distance) << c.a << " " << c.b;
    EXPECT_EQ(core::SequenceAfter(kA, kB), c.distance > 0) << c.a << " " << c.b;
  }
}

TEST_F(SequenceOrderTest, LessFollowsTheSequenceAcrossTheWrapAndAtHalfTheRange) {
  struct Case {
    uint16_t a, b;
    bool less;
  };
  // a is less when b lies 1 to 0x7FFF steps ahead of it: from 10, 0x8009 is 0x7FFF ahead and
  // 0x800A is 0x8000 ahead. At exactly half the range the numerically larger number comes first,
  // so one direction is true and the other false.
  const Case cases[] = {
      {5, 6, true},
      {6, 5, false},
      {5, 5, false},
      {0xFFF0, 0x0010, true},
      {0x0010, 0xFFF0, false},
      {0x0000, 0x7FFF, true},
      {0x0000, 0x8000, false},
      {0x8000, 0x0000, true},
      {0x0010, 0x8010, false},
      {0x8010, 0x0010, true},
      {0xFFFF, 0, true},
      {0, 0xFFFF, false},
      {10, 0x8009, true},
      {10, 0x800A, false},
  };
  for (const Case& c : cases) {
    Plant(c.a, c.b);
    EXPECT_EQ(core::SequenceLess(kA, kB), c.less) << c.a << " " << c.b;
    // This form takes the two values themselves and must agree with the one that reads memory.
    EXPECT_EQ(core::SequenceLessOf(c.a, c.b), c.less) << c.a << " " << c.b;
    EXPECT_EQ(core::SequenceNotOlder(kA, kB), !c.less) << c.a << " " << c.b;
  }
}

TEST_F(SequenceOrderTest, NotOlderIsTheNegationOfLessAndAfterIsLessTurnedAround) {
  // Every distance from one number, including both sides of half the range.
  for (const uint16_t a : {uint16_t{0}, uint16_t{0x7FFF}, uint16_t{0x8000}, uint16_t{0xFFFF}}) {
    // The stride gives 256 distances from 0 to 0xFFFF, passing half the range between 0x7F7F and
    // 0x8080; the tables above pin 0x8000 itself.
    for (uint32_t step = 0; step < 0x10000; step += 0x101) {
      const uint16_t b = static_cast<uint16_t>(a + step);
      Plant(a, b);
      const bool less = core::SequenceLess(kA, kB);
      ASSERT_EQ(core::SequenceNotOlder(kA, kB), !less) << a << " " << b;
      // The pair is planted swapped, so `less` must be read before this.
      Plant(b, a);
      ASSERT_EQ(core::SequenceAfter(kA, kB), less) << a << " " << b;
    }
  }
}

TEST_F(SequenceOrderTest, SocketAddressesOrderByAddressThenPortUnsignedIgnoringTheRest) {
  constexpr uint32_t kX = 0x82600100;
  constexpr uint32_t kY = 0x82600200;
  // family, port, address, 8 trailing bytes
  auto plant = [this](uint32_t at, uint16_t family, uint16_t port, uint32_t address,
                      uint32_t trailing) {
    PlantU16(at, family);
    PlantU16(at + 2, port);
    PlantU32(at + 4, address);
    PlantU32(at + 8, trailing);
    PlantU32(at + 12, trailing);
  };
  // 10.0.0.1:9000 before 10.0.0.2:1.
  plant(kX, 2, 9000, 0x0A000001, 0);
  plant(kY, 2, 1, 0x0A000002, 0);
  EXPECT_TRUE(core::SocketAddressLess(kX, kY));
  EXPECT_FALSE(core::SocketAddressLess(kY, kX));
  // Differing only in family and trailing bytes: equal both ways.
  plant(kX, 2, 80, 0x0A000001, 0);
  plant(kY, 23, 80, 0x0A000001, 0xFFFFFFFF);
  EXPECT_FALSE(core::SocketAddressLess(kX, kY));
  EXPECT_FALSE(core::SocketAddressLess(kY, kX));
  // Unsigned: 200.0.0.1 after 10.0.0.1; ports ascend within one address.
  plant(kX, 2, 1, 0xC8000001, 0);
  plant(kY, 2, 1, 0x0A000001, 0);
  EXPECT_TRUE(core::SocketAddressLess(kY, kX));
  plant(kX, 2, 0xFFFF, 0x0A000001, 0);
  plant(kY, 2, 0x0001, 0x0A000001, 0);
  EXPECT_TRUE(core::SocketAddressLess(kY, kX));
  EXPECT_FALSE(core::SocketAddressLess(kX, kY));
}

}  // namespace

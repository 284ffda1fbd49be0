// The split tick arithmetic, the tree scratch state and the collision entries that return at once.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render_collision_mesh_fixture.h"
#include "support/empty_entry_test.h"

namespace {

namespace collision = tavo::render::collision;

constexpr uint32_t kLargest = 0x82C89B58;
constexpr uint32_t kStamps = 0x82C89B50;
constexpr uint32_t kScratch = 0x82C89B4C;

// Runs the tick routines on two operands planted in guest memory. The first operand is also the
// destination, so the result is read back from kA.
class CollisionTicksTest : public CollisionMeshTest {
 protected:
  static constexpr uint32_t kA = 0x82200000;
  static constexpr uint32_t kB = 0x82200010;
  struct Ticks {
    uint32_t low, high;
  };
  // The low word at +0, the high word at +4.
  Ticks Run(bool add, Ticks a, Ticks b) {
    PlantU32(kA, a.low);
    PlantU32(kA + 4, a.high);
    PlantU32(kB, b.low);
    PlantU32(kB + 4, b.high);
    if (add)
      collision::kAddTicks(kA, kB);
    else
      collision::kSubtractTicks(kA, kB);
    // The second operand must come through both routines unchanged; only the first may be written.
    EXPECT_EQ(ReadU32(kB), b.low);
    EXPECT_EQ(ReadU32(kB + 4), b.high);
    return {ReadU32(kA), ReadU32(kA + 4)};
  }
};

TEST_F(CollisionTicksTest, AddAndSubtract) {
  struct Case {
    bool add;
    Ticks a, b, expected;
  };
  // The borrow row works out as 2 - 5 = 0xFFFFFFFD in the low word and 2 - 1 - 1 = 0 in the high
  // word. With equal high words, as in {2, 3} - {7, 3}, the high word is expected to stay 0 where
  // a plain 64-bit subtraction would give 0xFFFFFFFF.
  const Case cases[] = {
      {true, {0xFFFFFFFF, 0}, {1, 0}, {0, 1}},  // the carry
      {true, {5, 7}, {6, 8}, {11, 15}},
      {true, {7, 1}, {0, 2}, {7, 3}},  // an addend of low word 0 carries nothing
      {true, {0x80000000, 0xFFFFFFFF}, {0x80000000, 1}, {0, 1}},  // modulo 2^64
      {false, {2, 2}, {5, 1}, {0xFFFFFFFD, 0}},                   // the borrow
      {false, {2, 3}, {7, 3}, {0xFFFFFFFB, 0}},  // equal high words: no negative result
      {false, {9, 4}, {9, 4}, {0, 0}},
      {false, {10, 9}, {3, 4}, {7, 5}},
  };
  for (const Case& c : cases) {
    const Ticks got = Run(c.add, c.a, c.b);
    EXPECT_EQ(got.low, c.expected.low) << c.add << " " << c.a.low;
    EXPECT_EQ(got.high, c.expected.high) << c.add << " " << c.a.low;
  }
}

using CollisionScratchTest = CollisionMeshTest;

TEST_F(CollisionScratchTest, ResetForgetsAndStampsFollowTheLargestTree) {
  // Nonzero values go in first, so the zeros read after the reset must have been written by it.
  PlantU32(kLargest, 7);
  PlantU32(kStamps, 0x82201000);
  PlantU32(kScratch, 0x82202000);
  collision::kResetTreeScratch();
  EXPECT_EQ(ReadU32(kLargest), 0u);
  EXPECT_EQ(ReadU32(kStamps), 0u);
  EXPECT_EQ(ReadU32(kScratch), 0u);
  // With a largest count of 0 nothing is requested and the stamp pointer stays null.
  collision::kAllocItemQueryStamps();
  EXPECT_TRUE(allocations_.empty());
  EXPECT_EQ(ReadU32(kStamps), 0u);

  PlantU32(kLargest, 1200);
  collision::kAllocItemQueryStamps();
  ASSERT_EQ(allocations_.size(), 1u);
  // Four bytes per item: 4 x 1200 = 4800.
  EXPECT_EQ(allocations_[0].size, 4800u);
  EXPECT_EQ(allocations_[0].channel, 0u);
  EXPECT_EQ(ReadU32(kStamps), allocations_[0].address);

  // A count set from a level's data past what item numbers hold (4 x 0x40000001 would wrap to 4
  // bytes): the stamps of every item number a tree can have.
  PlantU32(kLargest, 0x40000001);
  collision::kAllocItemQueryStamps();
  ASSERT_EQ(allocations_.size(), 2u);
  EXPECT_EQ(allocations_[1].size, 4u * 32768u);
}

TEST_F(CollisionScratchTest, IndicesShareTriangleComparesSigned16BitNumbers) {
  struct Case {
    uint32_t a, b, t0, t1, t2;
    uint64_t expected;
  };
  // Both a and b must match some corner, in either order, and a == b may match the same one. Only
  // the low 16 bits count: 65539 is 0x10003 and equals 3, while 0xFFFF and 0xFFFFFFFF are both -1.
  const Case cases[] = {
      {3, 3, 3, 7, 9, 1}, {3, 5, 3, 7, 9, 0},     {9, 7, 3, 7, 9, 1},
      {4, 7, 3, 7, 9, 0}, {65539, 7, 3, 7, 9, 1}, {0xFFFF, 3, 0xFFFFFFFF, 3, 3, 1},
  };
  for (const Case& c : cases) {
    // The registers are set directly so that values wider than 16 bits reach the routine uncut,
    // and the result is checked over all 64 bits.
    ctx().r3.u64 = c.a;
    ctx().r4.u64 = c.b;
    ctx().r5.u64 = c.t0;
    ctx().r6.u64 = c.t1;
    ctx().r7.u64 = c.t2;
    CallRaw(0x82294718);
    EXPECT_EQ(ctx().r3.u64, c.expected) << c.a << " " << c.b;
  }
}

TEST_F(CollisionScratchTest, IsCountPositiveReadsTheFifthArgumentsCount) {
  constexpr uint32_t kCount = 0x82200000;
  // The count is read as signed: 0x8000 is -32768 and 0xFFFF is -1, so neither is positive, while
  // 0x7FFF is the largest that is.
  const std::pair<uint16_t, uint64_t> cases[] = {
      {0, 0}, {0x8000, 0}, {1, 1}, {0x7FFF, 1}, {0xFFFF, 0}};
  for (const auto& [count, expected] : cases) {
    PlantU16(kCount, count);
    EXPECT_EQ(collision::kIsCountPositive(1, 2, 3, 4, kCount), expected != 0) << count;
  }
}

class CollisionEmptyEntriesTest : public EmptyEntryTest {};

TEST_F(CollisionEmptyEntriesTest, ReturnAtOnce) {
  ExpectReturnsAtOnce({0x8228AD40, 0x8228B660, 0x82294780, 0x82294788, 0x822959DC});
  // The 77 distinguishes an entry that returns 0 from one that leaves r3 alone.
  ctx().r3.u64 = 77;
  CallRaw(0x82294790);
  EXPECT_EQ(ctx().r3.u64, 0u);
}

}  // namespace

// Counted arrays of 1-, 2- and 4-byte elements (count word, sizes, the refusal of sizes that wrap
// 32 bits), the lock block, and the growth of zero-filled sized blocks.
#include <cstdint>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_string_core_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace str = tavo::online::strings;

// Categories as the hooks record them: the last field of an allocs_ entry and field 2 of a
// releases_ entry. Text and sized blocks are checked to come back under the category they were
// allocated with.
constexpr uint32_t kCategorySized = 1;
constexpr uint32_t kCategoryLock = 8;
constexpr uint32_t kCategoryText = 9;

class OnlineStringCoreArraysTest : public OnlineStringCoreTest {};

struct ArrayCase {
  // Takes the element count first; the third argument reappears as field 3 of the recorded
  // allocation.
  uint32_t (*make)(uint32_t, uint32_t, uint32_t);
  uint32_t count;
  // Four bytes for the count word plus count times element size: five 16-bit elements ask for 4 +
  // 5 x 2 = 14, five 32-bit ones for 4 + 5 x 4 = 24.
  uint32_t requested;  // bytes asked of the allocator: count word and elements
};

TEST_F(OnlineStringCoreArraysTest, CountedArraysHoldTheirElementCountInFront) {
  const std::vector<ArrayCase> cases = {
      {str::NewCountedArray8, 0, 4},   {str::NewCountedArray8, 7, 11},
      {str::NewCountedArray16, 5, 14}, {str::NewCountedArray, 5, 24},
      {str::NewCountedArray, 0, 4},
  };
  for (const ArrayCase& c : cases) {
    SCOPED_TRACE(c.requested);
    // Each case reads allocs_[0], so the entries of the case before must go first.
    allocs_.clear();
    const uint32_t elements = c.make(c.count, 0, 106);
    ASSERT_NE(elements, 0u);
    EXPECT_EQ(ReadU32(elements - 4), c.count);
    ASSERT_EQ(allocs_.size(), 1u);
    EXPECT_EQ(std::get<1>(allocs_[0]), c.requested);
    EXPECT_EQ(std::get<3>(allocs_[0]), 106u);
    EXPECT_EQ(std::get<4>(allocs_[0]), kCategoryText);
    str::FreeCountedArray(elements);
    // The block starts at the count word, four bytes before the pointer the caller holds.
    EXPECT_EQ(LastReleasedPointer(), elements - 4);
    EXPECT_EQ(LastReleaseCategory(), kCategoryText);
  }
}

TEST_F(OnlineStringCoreArraysTest, CountsWhoseSizeWrapsAreRefusedWithoutAllocating) {
  // n x size + 4 past 2^32: refused before the allocator is asked.
  EXPECT_EQ(str::NewCountedArray8(0xFFFFFFFCu, 0, 1), 0u);
  // 0x7FFFFFFE x 2 is 0xFFFFFFFC, which still fits; adding the count word's 4 gives exactly 2^32.
  EXPECT_EQ(str::NewCountedArray16(0x7FFFFFFEu, 0, 1), 0u);
  // Here the product alone is 2^32: kept to 32 bits it would be 0, and a block of 4 bytes would
  // pass for a huge array.
  EXPECT_EQ(str::NewCountedArray16(0x80000000u, 0, 1), 0u);
  EXPECT_EQ(str::NewCountedArray(0x40000000u, 0, 1), 0u);
  EXPECT_EQ(str::NewCountedArray(0xFFFFFFFFu, 0, 1), 0u);
  EXPECT_TRUE(allocs_.empty());
}

TEST_F(OnlineStringCoreArraysTest, ARefusedArrayIsNullWithNoCountWritten) {
  refuse_ = true;
  EXPECT_EQ(str::NewCountedArray16(3, 0, 1), 0u);
  // The request did reach the allocator, unlike the wrapping counts, which leave allocs_ empty.
  EXPECT_EQ(allocs_.size(), 1u);
}

TEST_F(OnlineStringCoreArraysTest, LockBlocksAre28BytesOfTheLockCategory) {
  const uint32_t block = str::FrameworkNewLockBlock(0, 77);
  ASSERT_NE(block, 0u);
  ASSERT_EQ(allocs_.size(), 1u);
  EXPECT_EQ(std::get<1>(allocs_[0]), 28u);
  EXPECT_EQ(std::get<3>(allocs_[0]), 77u);
  EXPECT_EQ(std::get<4>(allocs_[0]), kCategoryLock);
  core::FrameworkFree(core::CurrentFrameworkAllocator(), block, kCategoryLock);
}

TEST_F(OnlineStringCoreArraysTest, GrowingANullAreaMakesAZeroFilledBlock) {
  const uint32_t area = str::CountedBlockGrow(0, 10);
  ASSERT_NE(area, 0u);
  EXPECT_EQ(core::SizedBlockSize(area), 10u);
  EXPECT_EQ(ReadBytes(area, 10), std::vector<uint8_t>(10, 0));
  EXPECT_EQ(LastAllocCategory(), kCategorySized);
  core::FrameworkMallocFree(area);
}

TEST_F(OnlineStringCoreArraysTest, AnAreaNeverShrinksAndASizeOfZeroTouchesNothing) {
  const uint32_t area = str::CountedBlockGrow(0, 10);
  allocs_.clear();
  EXPECT_EQ(str::CountedBlockGrow(area, 10), area);
  EXPECT_EQ(str::CountedBlockGrow(area, 4), area);
  // Null here does not mean the area is gone: nothing was released, so the caller still owns it
  // and frees it below.
  EXPECT_EQ(str::CountedBlockGrow(area, 0), 0u);
  EXPECT_EQ(str::CountedBlockGrow(0, 0), 0u);
  EXPECT_TRUE(allocs_.empty());
  EXPECT_TRUE(releases_.empty());
  core::FrameworkMallocFree(area);
}

TEST_F(OnlineStringCoreArraysTest, GrowingKeepsTheBytesAndReleasesTheOldBlock) {
  const uint32_t area = str::CountedBlockGrow(0, 10);
  // Values 1 to 10, none of them zero, so kept bytes can be told from the zero fill of bytes 10 to
  // 15.
  for (uint32_t i = 0; i < 10; ++i)
    PlantU8(area + i, static_cast<uint8_t>(i + 1));
  const uint32_t grown = str::CountedBlockGrow(area, 16);
  ASSERT_NE(grown, 0u);
  // Growth moves the bytes to a new block, so the old pointer is dead once the call returns.
  EXPECT_NE(grown, area);
  EXPECT_EQ(core::SizedBlockSize(grown), 16u);
  EXPECT_EQ(ReadBytes(grown, 16),
            (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0}));
  ASSERT_EQ(releases_.size(), 1u);
  EXPECT_EQ(LastReleaseCategory(), kCategorySized);
  core::FrameworkMallocFree(grown);
}

TEST_F(OnlineStringCoreArraysTest, AFailedGrowthReleasesTheOldAreaAndGivesNull) {
  const uint32_t area = str::CountedBlockGrow(0, 10);
  refuse_ = true;
  // Unlike realloc, a failed growth does not keep the old block, so the test must not free area
  // afterwards.
  EXPECT_EQ(str::CountedBlockGrow(area, 32), 0u);
  EXPECT_EQ(releases_.size(), 1u);
  EXPECT_EQ(LastReleaseCategory(), kCategorySized);
}

}  // namespace

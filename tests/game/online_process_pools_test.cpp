// The five process-wide fixed-block pools: made once per framework generation by their static
// initialiser or on first use, torn down once; their argument-less allocation entry points; and
// the pooled buffers' storage allocation.
#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_allocation_hooks.h"
#include "online/collections/fixed_block_pools.h"
#include "online/foundation/framework/state.h"
#include "online/online_methods.h"
#include "online/shared_objects/buffers/pooled_allocation.h"

namespace {

namespace col = tavo::online::collections;
namespace so = tavo::online::shared_objects;

constexpr uint32_t kAllocHook = tavo::online::MethodBlockOf(43).Address(760);
constexpr uint32_t kReleaseHook = kAllocHook + 4;

// The pools outlive a single test because they are process-wide, so the fixture destroys them
// after each one. The assertions read the recorded calls: in an allocation tuple, element 1 is the
// size and element 4 the category; in a release tuple, element 2 is the category.
class OnlinePoolsProcessTest : public FrameworkHooksTest {
 protected:
  void SetUp() override {
    FrameworkHooksTest::SetUp();
    RegisterHooks(kAllocHook, kReleaseHook);
    InstallHooks();
  }
  void TearDown() override {
    // Destroy the pools before the base fixture's teardown runs, so that their blocks are given
    // back first.
    col::DestroyFixedBlockPools();
    FrameworkHooksTest::TearDown();
  }

  // Each getter can make its pool on first use, so calling this without a prior build may itself
  // allocate.
  static std::vector<uint32_t> Pools() {
    return {col::PooledBufferObjectPool(), col::Block48Pool(), col::Block192Pool(),
            col::NetEndpointPool(), col::PooledBufferStoragePool()};
  }
  uint32_t CountReleases(uint32_t category) const {
    uint32_t n = 0;
    for (const ReleaseCall& call : releases_)
      n += std::get<2>(call) == category ? 1 : 0;
    return n;
  }
};

TEST_F(OnlinePoolsProcessTest, TheInitialiserMakesFiveDistinctPoolsOnceEachWithNoChunkAndItsLock) {
  col::BuildFixedBlockPools();
  // Each pool: a record (category 3) and its section (category 8).
  ASSERT_EQ(allocs_.size(), 10u);
  // A second build must find the pools already made: the count stays at 5 pools times 2
  // allocations.
  col::BuildFixedBlockPools();
  EXPECT_EQ(allocs_.size(), 10u);
  const std::vector<uint32_t> pools = Pools();
  EXPECT_EQ(allocs_.size(), 10u);
  EXPECT_EQ(std::set<uint32_t>(pools.begin(), pools.end()).size(), 5u);
  for (uint32_t pool : pools) {
    ASSERT_NE(pool, 0u);
    // The first word of a pool record is the address of its chunk, zero until a block is first
    // taken.
    EXPECT_EQ(ReadU32(pool), 0u);
    EXPECT_NE(ReadU32(pool + 4), 0u);
    EXPECT_EQ(ReadU32(pool + 12), 0x40000000u);
  }
  // Allocations come in pairs, so even entries are the 24-byte records and odd entries the 28-byte
  // sections.
  for (uint32_t i = 0; i < 10; i += 2) {
    EXPECT_EQ(std::get<1>(allocs_[i]), 24u);
    EXPECT_EQ(std::get<4>(allocs_[i]), 3u);
    EXPECT_EQ(std::get<1>(allocs_[i + 1]), 28u);
    EXPECT_EQ(std::get<4>(allocs_[i + 1]), 8u);
  }
}

TEST_F(OnlinePoolsProcessTest, TheOtherNamesAreTheSamePools) {
  EXPECT_EQ(col::BlockPool20(), col::PooledBufferObjectPool());
  EXPECT_EQ(col::BlockPool48(), col::Block48Pool());
  EXPECT_EQ(col::BlockPool192(), col::Block192Pool());
  EXPECT_EQ(col::BlockPool240(), col::NetEndpointPool());
  EXPECT_EQ(col::BlockPool1024(), col::PooledBufferStoragePool());
  EXPECT_EQ(col::BufferBlockPool(), col::PooledBufferStoragePool());
}

TEST_F(OnlinePoolsProcessTest, AFirstCallerMakesItsPoolWithoutTheInitialiser) {
  const uint32_t block = col::AllocBlock240();
  const uint32_t pool = col::NetEndpointPool();
  ASSERT_NE(block, 0u);
  EXPECT_EQ(block, ReadU32(pool) + 8 + 4 * 64);  // the lowest block of its first chunk
  // A late build must keep the pool that the first caller made, not replace it.
  col::BuildFixedBlockPools();
  EXPECT_EQ(col::NetEndpointPool(), pool);
}

TEST_F(OnlinePoolsProcessTest, EachEntryPointTakesFromItsOwnPool) {
  struct Case {
    uint32_t (*entry)();
    uint32_t (*pool)();
    uint32_t count;
  };
  for (const Case& c : {Case{col::AllocBlock20, col::PooledBufferObjectPool, 32},
                        Case{col::AllocBlock48, col::Block48Pool, 64},
                        Case{col::AllocBlock192, col::Block192Pool, 64},
                        Case{col::AllocBlock240, col::NetEndpointPool, 64}}) {
    const uint32_t block = c.entry();
    const uint32_t chunk = ReadU32(c.pool());
    ASSERT_NE(chunk, 0u);
    // Blocks start after 8 bytes and one 4-byte word per block: offset 136 for 32 blocks, 264 for
    // 64.
    EXPECT_EQ(block, chunk + 8 + 4 * c.count);
    // The chunk's first word counts its free blocks, so one allocation leaves 31 of 32 or 63 of
    // 64.
    EXPECT_EQ(ReadU32(chunk), c.count - 1);
  }
}

TEST_F(OnlinePoolsProcessTest, TeardownReleasesChunksSectionsAndRecordsOnceAndNoPoolIsMadeAfter) {
  col::BuildFixedBlockPools();
  col::AllocBlock20();
  col::AllocBlock48();
  col::DestroyFixedBlockPools();
  // Only the two pools that handed out a block have a chunk to release, while all five have a
  // section and a record.
  EXPECT_EQ(CountReleases(2), 2u);
  EXPECT_EQ(CountReleases(8), 5u);
  EXPECT_EQ(CountReleases(3), 5u);
  const size_t released = releases_.size();
  col::DestroyFixedBlockPools();
  EXPECT_EQ(releases_.size(), released);
  // After teardown a getter returns 0 instead of making the pool again, and the allocation entry
  // point then returns 0 too.
  EXPECT_EQ(col::PooledBufferObjectPool(), 0u);
  EXPECT_EQ(col::AllocBlock48(), 0u);
  // The next framework generation has pools of its own.
  tavo::online::foundation::ResetFrameworkState();
  InstallHooks();
  EXPECT_NE(col::PooledBufferObjectPool(), 0u);
}

TEST_F(OnlinePoolsProcessTest, BufferStorageComesFromThePoolUpTo1024BytesAndFromTheAllocatorAbove) {
  // A zero size returns before touching any pool, so not even the pool's record is allocated.
  EXPECT_EQ(so::PooledBufferAllocStorage(0), 0u);
  EXPECT_TRUE(allocs_.empty());
  const uint32_t one = so::PooledBufferAllocStorage(1);
  const uint32_t chunk = ReadU32(col::PooledBufferStoragePool());
  EXPECT_EQ(one, chunk + 8 + 4 * 32);
  // A 1-byte request uses a whole 1024-byte block, so the next block lies exactly 1024 bytes
  // further on.
  EXPECT_EQ(so::PooledBufferAllocStorage(1024), one + 1024);
  // Drop the records of the pool and its chunk so that only the large request is counted.
  allocs_.clear();
  const uint32_t large = so::PooledBufferAllocStorage(1025);
  ASSERT_EQ(allocs_.size(), 1u);
  EXPECT_EQ(std::get<1>(allocs_[0]), 1025u);
  EXPECT_EQ(std::get<4>(allocs_[0]), 1u);
  // Two of the 32 blocks are taken, and the 1025-byte request leaves the count at 30.
  EXPECT_EQ(ReadU32(chunk), 30u);
  // The large block belongs to no pool, so destroying the pools would not release it.
  tavo::online::core_runtime::FrameworkRelease(
      large, tavo::online::core_runtime::AllocationCategory::kSized);
}

TEST_F(OnlinePoolsProcessTest, TwoBlocksOfTheFortyEightBytePoolAreItsTwoLowestInAscendingOrder) {
  EXPECT_EQ(so::BlockPool48Alloc, &col::AllocBlock48);
  const uint32_t first = so::BlockPool48Alloc();
  const uint32_t second = so::BlockPool48Alloc();
  // 264 is 8 + 4 * 64, the offset of the first block in a 64-block chunk.
  EXPECT_EQ(first, ReadU32(col::Block48Pool()) + 264);
  EXPECT_EQ(second, first + 48);
}

}  // namespace

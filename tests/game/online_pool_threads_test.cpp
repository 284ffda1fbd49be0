// A fixed-block pool shared by two guest-capable threads, started together: each takes bursts of
// blocks (past one chunk, so chunks are made and given back under contention), claims each block
// in a host table of holders at the take, marks it and checks its marks before it gives the
// blocks back. A block handed out twice at once is caught by the claim or by the other thread's
// mark.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_fixture.h"
#include "online/collections/fixed_block_pools.h"

namespace {

namespace col = tavo::online::collections;

constexpr uint32_t kPool = 0x82600000;

class OnlinePoolsThreadsTest : public OnlineTest {};

TEST_F(OnlinePoolsThreadsTest, TwoThreadsNeverHoldTheSameBlockAndThePoolEndsWithOneFreeChunk) {
  col::FixedBlockPoolInit(kPool);
  constexpr int kRounds = 2000;
  constexpr uint32_t kBurst = 40;  // more than one chunk of 32
  std::atomic<uint32_t> clashes{0};
  // The holder of each 1,024-byte block, by its address / 1,024 (distinct blocks never share
  // one): a block handed out while the other thread holds it shows at the take itself.
  std::vector<std::atomic<uint32_t>> holder(1u << 22);
  std::atomic<uint32_t> nulls{0};
  std::atomic<uint32_t> ready{0};
  auto work = [&](uint32_t id) {
    vdk::runtime::GuestThreadScope guest;
    // Both threads start their rounds together, so their takes and give-backs overlap.
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    ASSERT_TRUE(guest.ok());
    std::vector<uint32_t> held;
    for (int round = 0; round < kRounds; ++round) {
      held.clear();
      for (uint32_t i = 0; i < kBurst; ++i) {
        const uint32_t block = col::BlockPoolAlloc1024(kPool);
        if (block == 0) {
          nulls.fetch_add(1);
          continue;
        }
        if (holder[block >> 10].exchange(id) != 0) clashes.fetch_add(1);
        vdk::guest::At<vdk::be_u32>(block) = id;
        vdk::guest::At<vdk::be_u32>(block + 1020) = id;
        held.push_back(block);
      }
      std::vector<uint32_t> sorted = held;
      std::sort(sorted.begin(), sorted.end());
      if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) clashes.fetch_add(1);
      for (uint32_t block : held) {
        if (vdk::guest::At<vdk::be_u32>(block) != id ||
            vdk::guest::At<vdk::be_u32>(block + 1020) != id)
          clashes.fetch_add(1);
        if (holder[block >> 10].exchange(0) != id) clashes.fetch_add(1);
        col::BlockPoolFree1024(kPool, block);
      }
    }
  };
  std::thread first(work, 0xA1A1A1A1u);
  std::thread second(work, 0xB2B2B2B2u);
  first.join();
  second.join();
  EXPECT_EQ(clashes.load(), 0u);
  EXPECT_EQ(nulls.load(), 0u);
  // Every block back: one chunk left, entirely free, and the lock free.
  const uint32_t head = ReadU32(kPool);
  ASSERT_NE(head, 0u);
  EXPECT_EQ(ReadU32(head), 32u);
  EXPECT_EQ(ReadU32(head + 4), 0u);
  EXPECT_EQ(ReadU32(ReadU32(kPool + 4) + 16), 0xFFFFFFFFu);
  col::FixedBlockPoolDestroy(kPool);
}

}  // namespace

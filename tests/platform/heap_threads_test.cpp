// Several host threads allocating and freeing at once: every block stays intact and disjoint.
#include <algorithm>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/guest_heap.h>

#include "heap_fixture.h"

namespace {

constexpr int kThreads = 8;
constexpr int kSteps = 4000;
constexpr size_t kLivePerThread = 32;

struct Live {
  uint32_t address;
  uint32_t size;
  uint8_t tag;
};

class HeapThreadsTest : public HeapTest {
 protected:
  // One thread's work: blocks stamped with a tag of their own, checked before they are freed.
  // Returns the blocks still live and the count of damaged blocks found.
  std::pair<std::vector<Live>, int> Work(int thread) {
    std::vector<Live> live;
    int damaged = 0;
    uint32_t state = static_cast<uint32_t>(thread) * 7919u + 1;
    for (int step = 0; step < kSteps; ++step) {
      state = state * 1664525u + 1013904223u;
      const uint32_t size = (state >> 12) % 3000;
      if (live.size() < kLivePerThread && (state & 1) == 0) {
        const uint32_t address = heap().Allocate(size);
        if (address == 0) continue;
        const auto tag = static_cast<uint8_t>(thread * 31 + step);
        Fill(address, tag, size);
        live.push_back({address, size, tag});
      } else if (!live.empty()) {
        const size_t index = (state >> 4) % live.size();
        const Live block = live[index];
        if (!AllAre(block.address, block.tag, block.size)) ++damaged;
        heap().Free(block.address);
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(index));
      }
    }
    return {live, damaged};
  }

  // Runs Work on kThreads threads while extra runs beside them; then every block still live is
  // intact and disjoint from the others.
  template <typename Extra>
  void RunAndCheck(Extra extra) {
    std::vector<std::pair<std::vector<Live>, int>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([this, t, &results] { results[t] = Work(t); });
    }
    std::thread beside(extra);
    for (std::thread& thread : threads)
      thread.join();
    beside.join();
    std::vector<Live> all;
    for (const auto& [live, damaged] : results) {
      EXPECT_EQ(damaged, 0);
      all.insert(all.end(), live.begin(), live.end());
    }
    std::sort(all.begin(), all.end(),
              [](const Live& a, const Live& b) { return a.address < b.address; });
    for (size_t i = 1; i < all.size(); ++i) {
      EXPECT_GE(all[i].address, all[i - 1].address + std::max<uint32_t>(all[i - 1].size, 1));
    }
    for (const Live& block : all)
      EXPECT_TRUE(AllAre(block.address, block.tag, block.size));
    EXPECT_EQ(heap().Stats().live_blocks, all.size());
    EXPECT_FALSE(vdk::heap::HeapLockHeldByThisThread());
  }
};

TEST_F(HeapThreadsTest, ConcurrentAllocationsNeverOverlap) {
  RunAndCheck([] {});
}

TEST_F(HeapThreadsTest, ThreadsQueuedBehindLongCallsAllGetTheirTurn) {
  // Zeroing 4 MB holds the heap's lock far longer than the others wait before they sleep.
  int zeroed = 0;
  RunAndCheck([this, &zeroed] {
    for (int i = 0; i < 16; ++i) {
      const uint32_t block = heap().AllocateZeroed(1, 4u << 20);
      if (block == 0) continue;
      if (AllAre(block, 0, 4u << 20)) ++zeroed;
      Fill(block, 0xEE, 4u << 20);
      heap().Free(block);
    }
  });
  EXPECT_EQ(zeroed, 16);
}

}  // namespace

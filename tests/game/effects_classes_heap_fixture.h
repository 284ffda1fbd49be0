// The effect heap tests' fixture and a host model of the heap written from its rules: a
// registry of {handle, size, block} in allocation order, an unsorted free list of {start, end,
// size}, the next handle, first fit then best fit, joining on free, the compaction that slides
// every block down in address order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "effects/classes/heap/heap_api.h"
#include "support/guest_test.h"

namespace tavo::test {

namespace heap = tavo::effects::classes;

// The heap's fixed addresses, as literals.
inline constexpr uint32_t kHeapStart = 0x828A3E18;
// Exclusive: the heap spans 0x100000 bytes, and the word at this very address is the registry
// count.
inline constexpr uint32_t kHeapEnd = 0x829A3E18;
// 5000 entries of 16 bytes take 0x13880 bytes and end exactly at kHeapStart, hence the limit in
// HeapModel::Alloc.
inline constexpr uint32_t kRegistry = 0x82890598;
inline constexpr uint32_t kRegistryCount = 0x829A3E18;
// 1000 entries of 12 bytes end exactly at kRegistry, so Free compacts when the count reaches 1000.
inline constexpr uint32_t kFreeList = 0x8288D6B8;
inline constexpr uint32_t kFreeCount = 0x82837EE4;
inline constexpr uint32_t kNextHandle = 0x82837EE0;

class HeapModel {
 public:
  struct Block {
    uint32_t handle;
    uint32_t size;
    uint32_t block;
  };
  struct Range {
    uint32_t start;
    uint32_t end;
    uint32_t size;
  };

  // Leaves compactions running; only the tables and the next handle start over.
  void Reset() {
    blocks.clear();
    ranges = {{kHeapStart, kHeapEnd, kHeapEnd - kHeapStart}};
    next = 1;
  }

  uint32_t Alloc(uint32_t n) {
    if (blocks.size() >= 5000) return 0;
    // 0xFFFF0 is the largest request that can fit: it needs 0x100000 bytes, the whole heap.
    if (n > 0xFFFF0) return 0;
    // Rounds up to 16 and adds 16 bytes in front of the data: 0 needs 16, 1 and 16 need 32, 17
    // needs 48.
    const uint32_t need = (n + 31) & ~15u;
    std::optional<size_t> best = BestFit(need);
    if (!best) {
      // With one range the free space is already contiguous, so compacting could not make a larger
      // one.
      if (ranges.size() <= 1) return 0;
      Compact();
      best = BestFit(need);
      // The request fails, yet the blocks have moved and the ranges stay merged.
      if (!best) return 0;
    }
    Range& range = ranges[*best];
    uint32_t handle = next == 0 ? 1 : next;
    blocks.push_back({handle, need, range.start});
    // Handle 0 means failure, so the count wraps from 0xFFFFFFFF to 1.
    next = handle + 1 == 0 ? 1 : handle + 1;
    // An exact fit leaves an empty range in the list; it still counts as an entry and can be
    // joined by a later Free.
    range.start += need;
    range.size -= need;
    return handle;
  }

  void Free(uint32_t handle) {
    auto it = std::find_if(blocks.begin(), blocks.end(),
                           [&](const Block& b) { return b.handle == handle; });
    if (it == blocks.end()) return;
    const uint32_t start = it->block;
    const uint32_t end = it->block + it->size;
    std::optional<size_t> successor, predecessor;
    for (size_t j = 0; j < ranges.size(); ++j) {
      if (ranges[j].start == end) {
        successor = j;
      } else if (ranges[j].end == start) {
        predecessor = j;
      }
    }
    bool appended = false;
    if (successor && predecessor) {
      // Both updates come before the erase, which shifts the indices behind the successor.
      ranges[*predecessor].end = ranges[*successor].end;
      ranges[*predecessor].size = ranges[*successor].end - ranges[*predecessor].start;
      ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(*successor));
    } else if (successor) {
      ranges[*successor].start = start;
      ranges[*successor].size += it->size;
    } else if (predecessor) {
      ranges[*predecessor].end = end;
      ranges[*predecessor].size += it->size;
    } else {
      ranges.push_back({start, end, end - start});
      appended = true;
    }
    // Erased only now because the branches above read it->size, and before Compact so that the
    // freed block is not kept.
    blocks.erase(it);
    if (appended && ranges.size() == 1000) Compact();
  }

  void Compact() {
    ++compactions;
    // Sorting pointers moves the addresses but leaves blocks in allocation order, which
    // ExpectMatches compares by index.
    std::vector<Block*> order;
    for (Block& b : blocks) order.push_back(&b);
    std::sort(order.begin(), order.end(),
              [](const Block* a, const Block* b) { return a->block < b->block; });
    uint32_t cursor = kHeapStart;
    for (Block* b : order) {
      b->block = cursor;
      cursor += b->size;
    }
    ranges.clear();
    // A full heap ends with no range at all, an empty one with a single range over everything.
    if (cursor != kHeapEnd) ranges.push_back({cursor, kHeapEnd, kHeapEnd - cursor});
  }

  // The data begins 16 bytes into the block; an unknown handle gives nullopt.
  std::optional<uint32_t> Resolve(uint32_t handle) const {
    for (const Block& b : blocks) {
      if (b.handle == handle) return b.block + 16;
    }
    return std::nullopt;
  }

  std::vector<Block> blocks;
  std::vector<Range> ranges;
  uint32_t next = 1;
  // Counts explicit calls to Compact as well as those made by Alloc and Free.
  uint32_t compactions = 0;

 private:
  std::optional<size_t> BestFit(uint32_t need) const {
    std::optional<size_t> best;
    for (size_t j = 0; j < ranges.size(); ++j) {
      if (ranges[j].size < need) continue;
      // The strict comparison keeps the earliest of equal fits: for 32 bytes, sizes 64, 48, 48
      // pick index 1. Smaller ranges are skipped first, so the subtraction cannot wrap.
      if (!best || ranges[j].size - need < ranges[*best].size - need) best = j;
    }
    return best;
  }
};

class EffectsClassesHeapFixture : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    heap::kResetEffectHeap();
  }

  uint32_t Alloc(uint32_t size) { return heap::kAllocEffectObject(size); }
  uint32_t Resolve(uint32_t handle) { return heap::kResolveEffectHandle(handle); }
  void Free(uint32_t handle) { heap::kFreeEffectObject(handle); }

  uint32_t BlockCount() const { return ReadU32(kRegistryCount); }
  uint32_t FreeCount() const { return ReadU32(kFreeCount); }
  // Entries are 16 bytes apart, but only the first three words are read.
  HeapModel::Block BlockAt(uint32_t i) const {
    const uint32_t at = kRegistry + 16 * i;
    return {ReadU32(at), ReadU32(at + 4), ReadU32(at + 8)};
  }
  HeapModel::Range RangeAt(uint32_t j) const {
    const uint32_t at = kFreeList + 12 * j;
    return {ReadU32(at), ReadU32(at + 4), ReadU32(at + 8)};
  }

  // The guest tables against the model, entry by entry.
  void ExpectMatches(const HeapModel& model) const {
    // The counts must agree before the loops index both sides. A failed ASSERT leaves only this
    // function, so callers check HasFatalFailure to stop.
    ASSERT_EQ(BlockCount(), model.blocks.size());
    ASSERT_EQ(FreeCount(), model.ranges.size());
    EXPECT_EQ(ReadU32(kNextHandle), model.next);
    for (uint32_t i = 0; i < model.blocks.size(); ++i) {
      const HeapModel::Block got = BlockAt(i);
      ASSERT_EQ(got.handle, model.blocks[i].handle) << "entry " << i;
      ASSERT_EQ(got.size, model.blocks[i].size) << "entry " << i;
      ASSERT_EQ(got.block, model.blocks[i].block) << "entry " << i;
    }
    for (uint32_t j = 0; j < model.ranges.size(); ++j) {
      const HeapModel::Range got = RangeAt(j);
      ASSERT_EQ(got.start, model.ranges[j].start) << "range " << j;
      ASSERT_EQ(got.end, model.ranges[j].end) << "range " << j;
      ASSERT_EQ(got.size, model.ranges[j].size) << "range " << j;
    }
  }

  void ExpectSound() const { EXPECT_EQ(heap::CheckEffectHeap(), ""); }
};

}  // namespace tavo::test

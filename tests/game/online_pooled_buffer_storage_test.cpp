// The pooled buffer's storage replacement and its positioned write and bounded read: which
// storage each capacity takes and gives back, what moves, how writes grow a buffer, and reads
// refused outside the valid bytes (wrapping offsets included).
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_allocation_hooks.h"
#include "game/online_pooled_buffer.h"
#include "online/collections/fixed_block_pools.h"
#include "online/online_methods.h"
#include "online/serialisation/system_error.h"
#include "online/shared_objects/pooled_allocation.h"
#include "online/shared_objects/pooled_buffer.h"

namespace {

namespace col = tavo::online::collections;
namespace so = tavo::online::shared_objects;
namespace ser = tavo::online::serialisation;

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kAllocHook = tavo::online::MethodBlockOf(43).Address(760);
constexpr uint32_t kReleaseHook = kAllocHook + 4;

constexpr uint32_t kBuffer = 0x82680000;  // {table, count, data, size, capacity}
constexpr uint32_t kBytes = 0x82681000;   // source bytes planted by the cases
constexpr uint32_t kOut = 0x82682000;     // read destinations
constexpr uint32_t kForeign = 0x9F000000; // no guest memory here

class OnlinePooledBufferTest : public FrameworkHooksTest {
 protected:
  void SetUp() override {
    FrameworkHooksTest::SetUp();
    RegisterHooks(kAllocHook, kReleaseHook);
    InstallHooks();
    // The storage pool's first chunk is made before the cases count anything.
    so::PooledBufferStorageRelease(so::PooledBufferAllocStorage(1), 1);
    allocs_.clear();
    releases_.clear();
    for (uint32_t i = 0; i < 0x1000; ++i) PlantU8(kBytes + i, static_cast<uint8_t>(i * 7 + 1));
  }
  void TearDown() override {
    col::DestroyFixedBlockPools();
    FrameworkHooksTest::TearDown();
  }

  uint32_t Data() { return ReadU32(kBuffer + kPooledBufferData); }
  uint32_t Size() { return ReadU32(kBuffer + kPooledBufferSize); }
  uint32_t Capacity() { return ReadU32(kBuffer + kPooledBufferCapacity); }
  uint32_t FreePoolBlocks() { return ReadU32(ReadU32(col::PooledBufferStoragePool())); }
  // The sizes asked of the allocator with category 1 (large storage).
  std::vector<uint32_t> LargeAllocations() const {
    std::vector<uint32_t> sizes;
    for (const auto& [total, size, file, line, category] : allocs_)
      if (category == 1) sizes.push_back(size);
    return sizes;
  }
  size_t LargeReleases() const {
    size_t n = 0;
    for (const auto& [block, pointer, category] : releases_) n += category == 1;
    return n;
  }
  // A buffer of `capacity` whose storage holds the planted pattern in its first `filled` bytes.
  void Make(uint32_t capacity, uint32_t size, uint32_t filled) {
    so::PooledBufferCreate(kBuffer, capacity);
    for (uint32_t i = 0; i < filled; ++i) PlantU8(Data() + i, ReadU8(kBytes + i));
    PlantU32(kBuffer + kPooledBufferSize, size);
    allocs_.clear();
    releases_.clear();
  }
};

// --- Storage replacement ---------------------------------------------------------------------

TEST_F(OnlinePooledBufferTest, TheSameCapacityChangesNothingAndAsksNoAllocator) {
  Make(300, 10, 300);
  const uint32_t data = Data();
  const uint32_t free_blocks = FreePoolBlocks();
  EXPECT_TRUE(so::PooledBufferSetCapacity(kBuffer, 300));
  EXPECT_EQ(Data(), data);
  EXPECT_EQ(Capacity(), 300u);
  EXPECT_EQ(FreePoolBlocks(), free_blocks);
  EXPECT_TRUE(allocs_.empty());
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlinePooledBufferTest, EachCapacityChangeMovesTheLeadingBytesIntoNewStorage) {
  struct Case {
    const char* name;
    uint32_t from, to, size;
    uint32_t kept;                    // bytes moved: min of the two capacities
    std::vector<uint32_t> allocated;  // category-1 requests
    size_t large_released;
    int pool_blocks_change;           // free pool blocks after less before
  };
  const Case cases[] = {
      {"1,024 to 1,025", 1024, 1025, 1024, 1024, {1025}, 0, +1},
      {"2,000 to 500", 2000, 500, 2000, 500, {}, 1, -1},
      {"300 to 0", 300, 0, 300, 0, {}, 0, +1},
      {"0 to 16", 0, 16, 0, 0, {}, 0, -1},
      {"16 to 1,024: a fresh block even within the pool's size", 16, 1024, 16, 16, {}, 0, 0},
      {"1,025 to 4,000", 1025, 4000, 1025, 1025, {4000}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.from, c.size, c.from);
    const uint32_t old_data = Data();
    const int free_before = static_cast<int>(FreePoolBlocks());
    ASSERT_TRUE(so::PooledBufferSetCapacity(kBuffer, c.to));
    EXPECT_EQ(Capacity(), c.to);
    EXPECT_EQ(Size(), c.size);  // the size is never touched
    if (c.to == 0) {
      EXPECT_EQ(Data(), 0u);
    } else {
      EXPECT_NE(Data(), 0u);
      EXPECT_NE(Data(), old_data);
    }
    if (c.kept != 0) {
      EXPECT_EQ(ReadBytes(Data(), c.kept), ReadBytes(kBytes, c.kept));
    }
    EXPECT_EQ(LargeAllocations(), c.allocated);
    EXPECT_EQ(LargeReleases(), c.large_released);
    EXPECT_EQ(static_cast<int>(FreePoolBlocks()) - free_before, c.pool_blocks_change);
    so::PooledBufferDestroy(kBuffer);
  }
}

TEST_F(OnlinePooledBufferTest, StorageThatCannotBeHadKeepsTheOldStorage) {
  Make(64, 20, 64);
  const uint32_t data = Data();
  refuse_ = true;
  EXPECT_FALSE(so::PooledBufferSetCapacity(kBuffer, 5000));
  refuse_ = false;
  EXPECT_EQ(Data(), data);
  EXPECT_EQ(Capacity(), 64u);
  EXPECT_EQ(Size(), 20u);
  EXPECT_EQ(ReadBytes(data, 64), ReadBytes(kBytes, 64));
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlinePooledBufferTest, AShrunkBufferKeepsItsSizeAndDestroysSoundly) {
  Make(2000, 2000, 2000);
  ASSERT_TRUE(so::PooledBufferSetCapacity(kBuffer, 500));
  EXPECT_EQ(Size(), 2000u);
  so::PooledBufferDestroy(kBuffer);
  EXPECT_EQ(LargeReleases(), 1u);  // the 2,000-byte block; the pool block went back to the pool
}

// --- Positioned write ------------------------------------------------------------------------

TEST_F(OnlinePooledBufferTest, WritesGrowByDoublingAndSetTheSize) {
  struct Case {
    const char* name;
    uint32_t capacity, size, count, offset;
    uint32_t new_capacity, new_size;
  };
  const Case cases[] = {
      {"nothing written", 64, 20, 0, 100, 64, 20},
      {"at the end of an empty buffer without storage", 0, 0, 5, so::kPooledBufferAppend, 8, 5},
      {"exactly a power of two", 0, 0, 16, so::kPooledBufferAppend, 16, 16},
      {"one byte into no storage", 0, 0, 1, so::kPooledBufferAppend, 1, 1},
      {"past the size", 64, 20, 10, 100, 128, 110},
      {"inside the used part", 64, 40, 10, 5, 64, 40},
      {"over the end of the used part", 64, 40, 10, 35, 64, 45},
      {"at the end", 64, 40, 30, so::kPooledBufferAppend, 128, 70},
      {"from a capacity that is no power of two", 100, 100, 1, so::kPooledBufferAppend, 200, 101},
      {"into large storage", 1024, 1024, 1, so::kPooledBufferAppend, 2048, 1025},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.capacity, c.size, c.capacity);
    EXPECT_EQ(so::PooledBufferWrite(kBuffer, kBytes + 0x800, c.count, c.offset), 1u);
    EXPECT_EQ(Capacity(), c.new_capacity);
    EXPECT_EQ(Size(), c.new_size);
    const uint32_t at = c.offset == so::kPooledBufferAppend ? c.size : c.offset;
    if (c.count != 0) {
      EXPECT_EQ(ReadBytes(Data() + at, c.count), ReadBytes(kBytes + 0x800, c.count));
    }
    // The bytes before the write are kept.
    const uint32_t before = std::min(at, c.size);
    if (before != 0) {
      EXPECT_EQ(ReadBytes(Data(), before), ReadBytes(kBytes, before));
    }
    so::PooledBufferDestroy(kBuffer);
  }
}

TEST_F(OnlinePooledBufferTest, ABufferAppendedToItselfWhileItGrowsCopiesItsOwnBytes) {
  Make(16, 16, 16);
  EXPECT_EQ(so::PooledBufferWrite(kBuffer, Data(), 16, so::kPooledBufferAppend), 1u);
  EXPECT_EQ(Size(), 32u);
  Bytes twice = ReadBytes(kBytes, 16);
  twice.insert(twice.end(), twice.begin(), twice.end());
  EXPECT_EQ(ReadBytes(Data(), 32), twice);
  // Within the capacity an overlapping write moves like memmove.
  EXPECT_EQ(so::PooledBufferWrite(kBuffer, Data(), 8, 4), 1u);
  Bytes moved = twice;
  std::copy(twice.begin(), twice.begin() + 8, moved.begin() + 4);
  EXPECT_EQ(ReadBytes(Data(), 32), moved);
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlinePooledBufferTest, WritesThatCannotBeDoneLeaveTheBufferAsItWas) {
  struct Case {
    const char* name;
    uint32_t size;  // stored size (may be forged)
    uint32_t source, count, offset;
    bool refuse_storage;
  };
  const Case cases[] = {
      {"an end past 2^31", 20, kBytes, 16, 0x7FFFFFF8u, false},
      {"an append to a forged huge size", 0xFFFFFFF0u, kBytes, 32, so::kPooledBufferAppend, false},
      {"an offset that wraps", 20, kBytes, 32, 0xFFFFFFF0u, false},
      {"a source outside guest memory", 20, kForeign, 8, so::kPooledBufferAppend, false},
      {"a null source", 20, 0, 8, so::kPooledBufferAppend, false},
      {"storage that cannot be had", 20, kBytes, 5000, so::kPooledBufferAppend, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(64, c.size, 64);
    const uint32_t data = Data();
    refuse_ = c.refuse_storage;
    EXPECT_EQ(so::PooledBufferWrite(kBuffer, c.source, c.count, c.offset), 0u);
    refuse_ = false;
    EXPECT_EQ(Data(), data);
    EXPECT_EQ(Capacity(), 64u);
    EXPECT_EQ(Size(), c.size);
    EXPECT_EQ(ReadBytes(data, 64), ReadBytes(kBytes, 64));
    so::PooledBufferDestroy(kBuffer);
  }
}

TEST_F(OnlinePooledBufferTest, ACapacityWithoutStorageTakesNoBytes) {
  PlantPooledBuffer(kBuffer, 0, 0, 64);
  EXPECT_EQ(so::PooledBufferWrite(kBuffer, kBytes, 8, so::kPooledBufferAppend), 0u);
  EXPECT_EQ(Size(), 0u);
}

// --- Assignment, append, byte access --------------------------------------------------------

constexpr uint32_t kSource = 0x82680040;

TEST_F(OnlinePooledBufferTest, AssignmentCopiesTheSourceAndGrowsOnlyToItsSize) {
  struct Case {
    const char* name;
    uint32_t target_capacity, target_size;
    uint32_t new_capacity;
  };
  const Case cases[] = {
      {"a target too small", 4, 3, 10},
      {"a target with room", 64, 50, 64},
      {"a target without storage", 0, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.target_capacity, c.target_size, c.target_capacity);
    PlantPooledBuffer(kSource, kBytes + 0x100, 10, 16);
    EXPECT_EQ(so::PooledBufferAssign(kBuffer, kSource), kBuffer);
    EXPECT_EQ(Capacity(), c.new_capacity);
    EXPECT_EQ(Size(), 10u);
    EXPECT_EQ(ReadBytes(Data(), 10), ReadBytes(kBytes + 0x100, 10));
    so::PooledBufferDestroy(kBuffer);
  }
}

TEST_F(OnlinePooledBufferTest, AssigningABufferToItselfChangesNothing) {
  Make(64, 20, 64);
  const uint32_t data = Data();
  EXPECT_EQ(so::PooledBufferAssign(kBuffer, kBuffer), kBuffer);
  EXPECT_EQ(Data(), data);
  EXPECT_EQ(Size(), 20u);
  EXPECT_EQ(Capacity(), 64u);
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlinePooledBufferTest, AssignmentAndAppendTakeOnlyTheSourcesValidBytes) {
  // A source whose size stands above its 8 bytes of storage gives those 8 bytes only.
  PlantPooledBuffer(kSource, kBytes + 0x100, 0xFFFFFFF0u, 8);
  Make(4, 0, 0);
  so::PooledBufferAssign(kBuffer, kSource);
  EXPECT_EQ(Size(), 8u);
  EXPECT_EQ(ReadBytes(Data(), 8), ReadBytes(kBytes + 0x100, 8));
  so::PooledBufferAppend(kBuffer, kSource);
  EXPECT_EQ(Size(), 16u);
  // A source without storage gives nothing.
  PlantPooledBuffer(kSource, 0, 100, 100);
  so::PooledBufferAppend(kBuffer, kSource);
  so::PooledBufferAssign(kBuffer, kSource);
  EXPECT_EQ(Size(), 0u);
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlinePooledBufferTest, AppendAddsTheSourceAtTheEndAndABufferMayAppendItself) {
  Make(8, 6, 8);
  PlantPooledBuffer(kSource, kBytes + 0x100, 5, 16);
  EXPECT_EQ(so::PooledBufferAppendBuffer(kBuffer, kSource), kBuffer);
  EXPECT_EQ(Size(), 11u);
  EXPECT_EQ(Capacity(), 16u);
  EXPECT_EQ(ReadBytes(Data(), 6), ReadBytes(kBytes, 6));
  EXPECT_EQ(ReadBytes(Data() + 6, 5), ReadBytes(kBytes + 0x100, 5));
  const Bytes before = ReadBytes(Data(), 11);
  EXPECT_EQ(so::PooledBufferAppend(kBuffer, kBuffer), kBuffer);
  EXPECT_EQ(Size(), 22u);
  EXPECT_EQ(Capacity(), 32u);
  EXPECT_EQ(ReadBytes(Data(), 11), before);
  EXPECT_EQ(ReadBytes(Data() + 11, 11), before);
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlinePooledBufferTest, ByteAccessGrowsByHalfAndExtendsTheSizeToTheByte) {
  struct Case {
    const char* name;
    uint32_t capacity, size, index;
    uint32_t new_capacity, new_size;
  };
  const Case cases[] = {
      {"past a full buffer", 1000, 1000, 1000, 1500, 1001},
      {"inside the used part", 64, 10, 5, 64, 10},
      {"inside the capacity past the size", 64, 10, 40, 64, 41},
      {"index 0 without storage", 0, 0, 0, 1, 1},
      {"index 1 at capacity 1", 1, 1, 1, 2, 2},
      {"far past the capacity", 16, 16, 3000, 4500, 3001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.capacity, c.size, c.capacity);
    const uint32_t address = so::PooledBufferByteAt(kBuffer, c.index);
    EXPECT_EQ(Capacity(), c.new_capacity);
    EXPECT_EQ(Size(), c.new_size);
    EXPECT_EQ(address, Data() + c.index);
    if (c.index < c.capacity) {
      EXPECT_EQ(ReadU8(address), ReadU8(kBytes + c.index));
    }
    const uint32_t kept = std::min(c.capacity, c.new_capacity);
    EXPECT_EQ(ReadBytes(Data(), kept), ReadBytes(kBytes, kept));
    so::PooledBufferDestroy(kBuffer);
  }
}

TEST_F(OnlinePooledBufferTest, ByteAccessThatCannotGrowAnswersNull) {
  Make(16, 16, 16);
  EXPECT_EQ(so::PooledBufferByteAt(kBuffer, 0x80000000u), 0u);
  EXPECT_EQ(so::PooledBufferByteAt(kBuffer, 0xFFFFFFFFu), 0u);
  refuse_ = true;
  EXPECT_EQ(so::PooledBufferByteAt(kBuffer, 5000), 0u);
  refuse_ = false;
  EXPECT_EQ(Capacity(), 16u);
  EXPECT_EQ(Size(), 16u);
  so::PooledBufferDestroy(kBuffer);
  PlantPooledBuffer(kBuffer, 0, 0, 64);  // a capacity without storage
  EXPECT_EQ(so::PooledBufferByteAt(kBuffer, 3), 0u);
  EXPECT_EQ(Size(), 0u);
}

// --- Bounded read ----------------------------------------------------------------------------

TEST_F(OnlinePooledBufferTest, ReadsInsideTheValidBytesCopyThem) {
  Make(64, 40, 64);
  struct Case {
    uint32_t count, offset;
  };
  for (const Case c : {Case{40, 0}, Case{10, 30}, Case{1, 39}, Case{0, 40}, Case{0, 0}}) {
    SCOPED_TRACE(c.offset);
    ser::ClearSystemError();
    PlantBytes(kOut, Bytes(64, 0xEE));
    EXPECT_TRUE(so::PooledBufferReadAt(kBuffer, kOut, c.count, c.offset));
    EXPECT_EQ(ReadBytes(kOut, c.count), ReadBytes(kBytes + c.offset, c.count));
    EXPECT_EQ(ReadU8(kOut + c.count), 0xEE);
    EXPECT_EQ(ser::GetLastSystemError(), 0u);
  }
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlinePooledBufferTest, ReadsOutsideTheValidBytesAreRefusedWithTheReadPastEndError) {
  struct Case {
    const char* name;
    uint32_t size, count, offset, destination;
  };
  const Case cases[] = {
      {"one byte past the size", 40, 11, 30, kOut},
      {"an offset past the size with nothing to read", 40, 0, 41, kOut},
      {"a sum that wraps to a small end", 40, 0x20, 0xFFFFFFF0u, kOut},
      {"a count that wraps the sum", 40, 0xFFFFFFFFu, 2, kOut},
      {"a size above the capacity", 5000, 100, 0, kOut},
      {"a destination outside guest memory", 40, 8, 0, kForeign},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A shrunk buffer: its size may stand above its 64 bytes of storage.
    Make(64, c.size, 64);
    ser::ClearSystemError();
    PlantBytes(kOut, Bytes(128, 0xEE));
    EXPECT_FALSE(so::PooledBufferReadAt(kBuffer, c.destination, c.count, c.offset));
    EXPECT_EQ(ser::GetLastSystemError(), ser::kSystemErrorReadPastEnd);
    EXPECT_EQ(ser::GetLastSystemErrorDetail(), 0u);
    EXPECT_EQ(ReadBytes(kOut, 128), Bytes(128, 0xEE));
    so::PooledBufferDestroy(kBuffer);
  }
}

TEST_F(OnlinePooledBufferTest, ABufferWithoutStorageHasNothingToRead) {
  PlantPooledBuffer(kBuffer, 0, 8, 8);
  ser::ClearSystemError();
  EXPECT_FALSE(so::PooledBufferReadAt(kBuffer, kOut, 4, 0));
  EXPECT_EQ(ser::GetLastSystemError(), ser::kSystemErrorReadPastEnd);
  EXPECT_TRUE(so::PooledBufferReadAt(kBuffer, kOut, 0, 8));
}

}  // namespace

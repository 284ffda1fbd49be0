// The pooled buffer's storage: construction from hexadecimal text, copy, storage replacement
// (which storage each capacity takes and gives back, what moves into it, a refusal that keeps the
// old storage), destruction and the deleting destructor.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_pooled_buffer.h"
#include "online/collections/fixed_block_pools.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/strings_text_records.h"

namespace {

namespace so = tavo::online::shared_objects;
namespace col = tavo::online::collections;
namespace fnd = tavo::online::foundation;

constexpr uint32_t kBuffer = kPbBuffer;
constexpr uint32_t kBytes = kPbBytes;
constexpr uint32_t kSource = 0x82680040;
constexpr uint32_t kText = 0x82680080;   // a FrameworkString record
constexpr uint32_t kChars = 0x82684000;  // its characters

// --- Storage replacement ---------------------------------------------------------------------

TEST_F(OnlinePooledBufferTest, TheSameCapacityChangesNothingAndAsksNoAllocator) {
  // A capacity of 300 is served by the block pool, so a replacement made by mistake would show as
  // a new data address, and a block taken or lost would show in the free count. The empty request
  // list rules out the allocator as well.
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
    int pool_blocks_change;  // free pool blocks after less before
  };
  // Capacities from 1 to 1,024 take a pool block, larger ones are allocated, and 0 has no storage.
  // So 1,024 to 1,025 gives a block back (+1) and asks for 1,025 bytes, while 16 to 1,024 takes
  // one block and returns another, a net change of 0.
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
    // Counted after Make, when the old storage is already out, so the later difference comes from
    // the replacement alone. Both counts are cast to int because a taken block gives -1, which
    // unsigned arithmetic would wrap.
    const int free_before = static_cast<int>(FreePoolBlocks());
    ASSERT_TRUE(so::PooledBufferSetCapacity(kBuffer, c.to));
    EXPECT_EQ(Capacity(), c.to);
    EXPECT_EQ(Size(), c.size);  // the size is never touched
    if (c.to == 0) {
      EXPECT_EQ(Data(), 0u);
    } else {
      EXPECT_NE(Data(), 0u);
      // The old storage stays held until its bytes have been moved, so the new storage cannot have
      // the same address.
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
  // 5,000 is above the pool's limit, so the request must reach the allocator that refuse_ turns
  // down. A capacity of up to 1,024 could be met by a free pool block and never see the refusal.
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
  // Replacing the storage leaves the size field alone, so it now stands above the capacity of 500.
  // Code that reads the field directly has to allow for this until a size query has run.
  EXPECT_EQ(Size(), 2000u);
  // The size query cuts it to the capacity and stores the cut size.
  EXPECT_EQ(fnd::PooledBufferSize(kBuffer), 500u);
  EXPECT_EQ(Size(), 500u);
  so::PooledBufferDestroy(kBuffer);
  EXPECT_EQ(LargeReleases(), 1u);  // the 2,000-byte block; the pool block went back to the pool
}

// --- Construction from text, copy, destruction -----------------------------------------------

TEST_F(OnlinePooledBufferTest, HexTextGivesItsBytesWithSizeAndCapacityTheirCount) {
  struct Case {
    const char* name;
    const char* text;  // null: a null character pointer
    Bytes bytes;
  };
  // The byte count is half the character count, rounded down: 4 characters give 2 bytes, 3 give 1
  // and a single one gives 0. A count of 0 takes no storage, so the data pointer is null just as
  // for a null text.
  const Case cases[] = {
      {"two bytes", "0A1B", {0x0A, 0x1B}},
      {"an odd last character ignored", "0A1", {0x0A}},
      {"one character", "0", {}},
      {"empty", "", {}},
      {"no characters", nullptr, {}},
      {"every digit", "0123456789ABCDEF", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.text != nullptr) PlantString(kChars, c.text);
    PlantU32(kText, c.text == nullptr ? 0 : kChars);
    EXPECT_EQ(so::PooledBufferFromHexText(kBuffer, kText), kBuffer);
    EXPECT_EQ(ReadU32(kBuffer), so::PooledBufferTable());
    EXPECT_EQ(ReferenceCount(kBuffer), 1u);
    EXPECT_EQ(Size(), c.bytes.size());
    EXPECT_EQ(Capacity(), c.bytes.size());
    if (c.bytes.empty()) {
      EXPECT_EQ(Data(), 0u);
    } else {
      EXPECT_EQ(ReadBytes(Data(), c.bytes.size()), c.bytes);
    }
    so::PooledBufferDestroy(kBuffer);
  }
}

TEST_F(OnlinePooledBufferTest, LongHexTextsTakeStorageByTheRule) {
  struct Case {
    uint32_t characters;
    std::vector<uint32_t> allocated;  // category-1 requests
    int pool_blocks_change;
  };
  // The storage rule looks at bytes, not characters. 2,048 and 2,049 characters both make 1,024
  // bytes and fit a pool block; 2,050 make 1,025 bytes and need the allocator.
  for (const Case& c : {Case{2048, {}, -1}, Case{2049, {}, -1}, Case{2050, {1025}, 0}}) {
    SCOPED_TRACE(c.characters);
    PlantString(kChars, std::string(c.characters, '5'));
    PlantU32(kText, kChars);
    allocs_.clear();
    const int free_before = static_cast<int>(FreePoolBlocks());
    so::PooledBufferFromHexText(kBuffer, kText);
    EXPECT_EQ(Size(), c.characters / 2);
    EXPECT_EQ(ReadBytes(Data(), c.characters / 2), Bytes(c.characters / 2, 0x55));
    EXPECT_EQ(LargeAllocations(), c.allocated);
    EXPECT_EQ(static_cast<int>(FreePoolBlocks()) - free_before, c.pool_blocks_change);
    so::PooledBufferDestroy(kBuffer);
    EXPECT_EQ(static_cast<int>(FreePoolBlocks()), free_before);
  }
  // Storage that cannot be had gives a sound empty buffer.
  refuse_ = true;
  // The text record still names the 2,050 characters of the last case, so this construction needs
  // 1,025 bytes and meets the refusal. Size and capacity must be 0 along with the null pointer, or
  // later calls would rely on storage that is not there.
  so::PooledBufferFromHexText(kBuffer, kText);
  refuse_ = false;
  EXPECT_EQ(Data(), 0u);
  EXPECT_EQ(Size(), 0u);
  EXPECT_EQ(Capacity(), 0u);
}

TEST_F(OnlinePooledBufferTest, ACopyHasTheSourcesCapacityAndItsValidBytes) {
  struct Case {
    const char* name;
    uint32_t capacity, size;
    std::vector<uint32_t> allocated;
    int pool_blocks_change;
    uint32_t copied;
  };
  // The copy's storage follows the source's capacity, and its size is the smaller of the source's
  // size and capacity. Capacity 2,000 with size 1,500 asks for 2,000 bytes; size 5,000 over
  // capacity 100 copies min(5,000, 100) = 100 bytes into a pool block.
  const Case cases[] = {
      {"large storage", 2000, 1500, {2000}, 0, 1500},
      {"a pool block for a small capacity", 100, 60, {}, -1, 60},
      {"no storage", 0, 0, {}, 0, 0},
      {"a size above the capacity", 100, 5000, {}, -1, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantPooledBuffer(kSource, kBytes, c.size, c.capacity);
    allocs_.clear();
    const int free_before = static_cast<int>(FreePoolBlocks());
    EXPECT_TRUE(so::PooledBufferCopy(kBuffer, kSource));
    EXPECT_EQ(ReferenceCount(kBuffer), 1u);
    EXPECT_EQ(Capacity(), c.capacity);
    EXPECT_EQ(Size(), c.copied);
    if (c.copied != 0) {
      EXPECT_EQ(ReadBytes(Data(), c.copied), ReadBytes(kBytes, c.copied));
    }
    EXPECT_EQ(LargeAllocations(), c.allocated);
    EXPECT_EQ(static_cast<int>(FreePoolBlocks()) - free_before, c.pool_blocks_change);
    so::PooledBufferDestroy(kBuffer);
  }
  // A copy onto itself changes nothing.
  PlantPooledBuffer(kSource, kBytes, 10, 16);
  EXPECT_TRUE(so::PooledBufferCopy(kSource, kSource));
  EXPECT_EQ(ReadU32(kSource + kPooledBufferData), kBytes);
  EXPECT_EQ(ReadU32(kSource + kPooledBufferSize), 10u);
}

TEST_F(OnlinePooledBufferTest, DestructionGivesTheStorageBackOnceAndLeavesABareBase) {
  for (const uint32_t capacity : {0u, 300u, 1024u, 1025u}) {
    SCOPED_TRACE(capacity);
    Make(capacity, 7, 0);
    const int free_before = static_cast<int>(FreePoolBlocks());
    so::PooledBufferDestroy(kBuffer);
    EXPECT_EQ(ReadU32(kBuffer), fnd::RefCountedTable());
    EXPECT_EQ(ReferenceCount(kBuffer), 0u);
    EXPECT_EQ(Size(), 7u);
    EXPECT_EQ(LargeReleases(), capacity > 1024 ? 1u : 0u);
    const int pooled = capacity >= 1 && capacity <= 1024 ? 1 : 0;
    EXPECT_EQ(static_cast<int>(FreePoolBlocks()) - free_before, pooled);
    // A second destruction has nothing left to give back.
    so::PooledBufferDestroy(kBuffer);
    // The totals of the first destruction must stand: for 300 the free blocks remain 1 above the
    // start, not 2, and for 1,025 there is still one large release. A block given back twice could
    // end up with two owners.
    EXPECT_EQ(LargeReleases(), capacity > 1024 ? 1u : 0u);
    EXPECT_EQ(static_cast<int>(FreePoolBlocks()) - free_before, pooled);
  }
}

TEST_F(OnlinePooledBufferTest, TheDeletingDestructorReturnsTheObjectOnlyWithFlagOne) {
  const uint32_t objects = col::PooledBufferObjectPool();
  const uint32_t kept = so::PooledBufferObjectAlloc();
  const uint32_t freed = so::PooledBufferObjectAlloc();
  ASSERT_NE(kept, 0u);
  ASSERT_NE(freed, 0u);
  // The pool's first word names its head chunk, and that chunk's first word is its free count. It
  // is read while both objects are out, so each object returned raises it by one.
  const uint32_t free_objects = ReadU32(ReadU32(objects));
  const int free_storage = static_cast<int>(FreePoolBlocks());
  so::PooledBufferCreate(kept, 16);
  so::PooledBufferCreate(freed, 16);
  EXPECT_EQ(so::PooledBufferDeletingDestroy(kept, 0), kept);
  EXPECT_EQ(ReadU32(ReadU32(objects)), free_objects);
  // The last release deletes through slot 0 with flag 1.
  fnd::RefCountedReleaseCall(freed);
  EXPECT_EQ(ReadU32(ReadU32(objects)), free_objects + 1);
  EXPECT_EQ(static_cast<int>(FreePoolBlocks()), free_storage);
  // Flag 0 destroyed this object but left its memory out of the pool, so it is returned here.
  // Freeing address 0 has no effect, which is why the total is 2 above the start and not 3.
  so::PooledBufferObjectFree(kept);
  so::PooledBufferObjectFree(0);
  EXPECT_EQ(ReadU32(ReadU32(objects)), free_objects + 2);
}

}  // namespace

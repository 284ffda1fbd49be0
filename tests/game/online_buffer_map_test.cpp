// The buffer map (id -> a pooled buffer held in the entry) and the pooled buffer beneath it: a
// fresh entry's buffer, insertion of a copy of its own, release of references, destruction that
// gives every block back where it came from, and hostile sources and trees.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "game/online_fixture.h"
#include "game/online_pooled_buffer.h"
#include "online/collections/container_trees.h"
#include "online/collections/fixed_block_pools.h"
#include "online/collections/id_tables.h"
#include "online/core_runtime/allocation/category_check.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace {

namespace collections = tavo::online::collections;
namespace core = tavo::online::core_runtime;
namespace foundation = tavo::online::foundation;
namespace so = tavo::online::shared_objects;

constexpr uint32_t kMap = 0x82650000;  // {head, count}
constexpr uint32_t kSource =
    0x82650100;  // a buffer to copy from: {table, count, data, size, capacity}
constexpr uint32_t kBytes = 0x82651000;  // bytes planted for sources at the test's own address

// A node's element lies 16 bytes in; the element is {id, buffer}.
constexpr uint32_t kElement = 16;
constexpr uint32_t kElementBuffer = kElement + 4;

// A 1,024-byte pool chunk: free count at 0, the next chunk at 4, 32 stack words, then the blocks.
constexpr uint32_t kChunkBlocks = 8 + 4 * 32;

class OnlineBufferMapTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_TRUE(collections::ContainerTreeInit(kMap));
  }
  void TearDown() override {
    if (ReadU32(kMap) != 0) collections::BufferMapDestroy(kMap);
    collections::DestroyFixedBlockPools();
    EXPECT_TRUE(core::TakeCategoryMismatches().empty());
    OnlineTest::TearDown();
  }
  uint32_t End() { return tavo::online::strings::TreeEnd(kMap); }
  // The storage pool's first chunk and its free count.
  uint32_t StorageChunk() { return ReadU32(collections::PooledBufferStoragePool()); }
  uint32_t FreeStorageBlocks() { return ReadU32(StorageChunk()); }
  uint32_t Data(uint32_t buffer) { return ReadU32(buffer + kPooledBufferData); }
  uint32_t Size(uint32_t buffer) { return ReadU32(buffer + kPooledBufferSize); }
  uint32_t Capacity(uint32_t buffer) { return ReadU32(buffer + kPooledBufferCapacity); }
  bool InStorageChunk(uint32_t data) {
    const uint32_t first = StorageChunk() + kChunkBlocks;
    return data >= first && data < first + 32 * 1024 && (data - first) % 1024 == 0;
  }
  uint32_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }
  std::vector<uint8_t> Pattern(uint32_t n) {
    std::vector<uint8_t> bytes(n);
    for (uint32_t i = 0; i < n; ++i)
      bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
  }
};

TEST_F(OnlineBufferMapTest, AFreshEntrysBufferIsOneWholeBlockOfThe1024BytePool) {
  const uint32_t node = collections::BufferMapSubscript(kMap, 7);
  ASSERT_NE(node, End());
  EXPECT_EQ(ReadU32(node + kElement), 7u);
  const uint32_t buffer = node + kElementBuffer;
  EXPECT_EQ(ReadU32(buffer), so::PooledBufferTable());
  EXPECT_EQ(ReferenceCount(buffer), 1u);
  EXPECT_EQ(Size(buffer), 0u);
  EXPECT_EQ(Capacity(buffer), 1024u);
  // A fresh chunk hands out its lowest block first.
  EXPECT_EQ(Data(buffer), StorageChunk() + kChunkBlocks);
  EXPECT_EQ(FreeStorageBlocks(), 31u);

  // The class table: its own deleting destructor, the base's AddRef and Release.
  const uint32_t table = so::PooledBufferTable();
  EXPECT_EQ(ReadU32(table), so::kPooledBufferDeletingDestroyEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 4), foundation::kRefCountedAddRefEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 8), foundation::kRefCountedReleaseEntry.kAddress);

  // The same id again: the same entry, nothing taken.
  EXPECT_EQ(collections::BufferMapSubscript(kMap, 7), node);
  EXPECT_EQ(ReadU32(kMap + 4), 1u);
  EXPECT_EQ(FreeStorageBlocks(), 31u);

  // Ids are unsigned: 7 comes before 0x80000000.
  ASSERT_NE(collections::BufferMapSubscript(kMap, 0x80000000), End());
  EXPECT_EQ(ReadU32(ReadU32(ReadU32(kMap)) + kElement), 7u);  // the head's left: the smallest
  EXPECT_EQ(FreeStorageBlocks(), 30u);

  collections::BufferMapDestroy(kMap);
  EXPECT_EQ(FreeStorageBlocks(), 32u);
  EXPECT_EQ(ReadU32(kMap), 0u);
}

TEST_F(OnlineBufferMapTest, AFreshEntryWithoutStorageIsNotKept) {
  // The class table and the storage pool's record exist; the pool has no chunk yet.
  so::PooledBufferTable();
  ASSERT_NE(collections::PooledBufferStoragePool(), 0u);
  const uint32_t live = LiveBlocks();
  vdk::heap::ProcessHeap()->FailNthAllocation(2);  // the node is made, the pool's chunk is not
  EXPECT_EQ(collections::BufferMapSubscript(kMap, 7), End());
  EXPECT_EQ(ReadU32(kMap + 4), 0u);
  EXPECT_EQ(LiveBlocks(), live);
  // Storage there again: the entry is made.
  const uint32_t node = collections::BufferMapSubscript(kMap, 7);
  ASSERT_NE(node, End());
  EXPECT_EQ(Capacity(node + kElementBuffer), 1024u);
}

TEST_F(OnlineBufferMapTest, InsertionCopiesTheBufferIntoStorageOfItsOwn) {
  struct Case {
    uint32_t capacity;
    uint32_t size;
    bool pooled;  // storage from the 1,024-byte pool, else a category 1 allocation
  };
  const Case cases[] = {{100, 3, true},      {1, 1, true},        {1024, 1024, true},
                        {1025, 1025, false}, {2000, 1500, false}, {0, 0, true}};
  uint32_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    so::PooledBufferCreate(kSource, c.capacity);
    const std::vector<uint8_t> bytes = Pattern(c.size);
    if (c.size != 0) PlantBytes(Data(kSource), bytes);
    PlantU32(kSource + kPooledBufferSize, c.size);
    PlantU32(kSource + 4, 5);  // the source's count is not the copy's
    const auto [node, inserted] = collections::BufferMapInsert(kMap, id, kSource);
    ASSERT_TRUE(inserted);
    const uint32_t copy = node + kElementBuffer;
    EXPECT_EQ(ReadU32(node + kElement), id);
    EXPECT_EQ(ReadU32(copy), so::PooledBufferTable());
    EXPECT_EQ(ReferenceCount(copy), 1u);
    EXPECT_EQ(Capacity(copy), c.capacity);
    EXPECT_EQ(Size(copy), c.size);
    if (c.capacity == 0) {
      EXPECT_EQ(Data(copy), 0u);
    } else {
      EXPECT_NE(Data(copy), Data(kSource));
      EXPECT_EQ(ReadBytes(Data(copy), c.size), bytes);
      EXPECT_EQ(InStorageChunk(Data(copy)), c.pooled);
      if (!c.pooled) {
        EXPECT_EQ(core::NotedAllocationCategory(Data(copy)), 1u);
      }
      // The source changes, the copy does not.
      PlantU8(Data(kSource), static_cast<uint8_t>(bytes[0] + 1));
      EXPECT_EQ(ReadU8(Data(copy)), bytes[0]);
    }
    // The same id again is refused and takes no storage.
    const uint32_t live = LiveBlocks();
    const uint32_t free_blocks = FreeStorageBlocks();
    const auto [again, made] = collections::BufferMapInsert(kMap, id, kSource);
    EXPECT_FALSE(made);
    EXPECT_EQ(again, node);
    EXPECT_EQ(LiveBlocks(), live);
    EXPECT_EQ(FreeStorageBlocks(), free_blocks);
    so::PooledBufferDestroy(kSource);
    ++id;
  }
  EXPECT_EQ(ReadU32(kMap + 4), 6u);
}

TEST_F(OnlineBufferMapTest, DestroyGivesEveryBlockBackWhereItCameFrom) {
  // Entries with pooled and allocated storage; the checking heap reports a block left behind
  // or released with another category. A first buffer makes the pools and class tables.
  so::PooledBufferCreate(kSource, 1);
  so::PooledBufferDestroy(kSource);
  const uint32_t live = LiveBlocks();
  for (uint32_t id : {3u, 1u, 2u})
    ASSERT_NE(collections::BufferMapSubscript(kMap, id), End());
  so::PooledBufferCreate(kSource, 3000);
  PlantU32(kSource + kPooledBufferSize, 3000);
  ASSERT_TRUE(collections::BufferMapInsert(kMap, 9, kSource).second);
  so::PooledBufferDestroy(kSource);
  EXPECT_EQ(FreeStorageBlocks(), 29u);
  collections::BufferMapDestroy(kMap);
  EXPECT_EQ(FreeStorageBlocks(), 32u);
  // Only the pool's one chunk remains; the tree's head node is gone.
  EXPECT_EQ(LiveBlocks(), live - 1);
}

TEST_F(OnlineBufferMapTest, DestroyAndReleaseReturnStorageAndObjectToTheirPools) {
  // The destructor: storage back, the base's table and a count of 0.
  so::PooledBufferCreate(kSource, 16);
  so::PooledBufferDestroy(kSource);
  EXPECT_EQ(FreeStorageBlocks(), 32u);
  EXPECT_EQ(ReadU32(kSource), foundation::RefCountedTable());
  EXPECT_EQ(ReferenceCount(kSource), 0u);
  so::PooledBufferDestroy(kSource);  // a second destroy gives nothing back twice
  EXPECT_EQ(FreeStorageBlocks(), 32u);

  // A buffer in a block of the object pool, shared by two owners.
  const uint32_t object = so::PooledBufferObjectAlloc();
  ASSERT_NE(object, 0u);
  const uint32_t object_chunk = ReadU32(collections::PooledBufferObjectPool());
  EXPECT_EQ(ReadU32(object_chunk), 31u);
  const uint32_t live = LiveBlocks();
  so::PooledBufferCreate(object, 1025);
  EXPECT_EQ(LiveBlocks(), live + 1);
  EXPECT_EQ(core::NotedAllocationCategory(Data(object)), 1u);
  foundation::RefCountedAddRefCall(object);
  EXPECT_EQ(ReferenceCount(object), 2u);
  foundation::RefCountedReleaseCall(object);
  EXPECT_EQ(ReferenceCount(object), 1u);
  EXPECT_EQ(LiveBlocks(), live + 1);
  foundation::RefCountedReleaseCall(object);  // the last: slot 0 with flags 1
  EXPECT_EQ(LiveBlocks(), live);
  EXPECT_EQ(ReadU32(object_chunk), 32u);

  // Flags 0 keep the object.
  const uint32_t kept = so::PooledBufferObjectAlloc();
  so::PooledBufferCreate(kept, 0);
  EXPECT_EQ(Data(kept), 0u);
  EXPECT_EQ(so::PooledBufferDeletingDestroy(kept, 0), kept);
  EXPECT_EQ(ReadU32(object_chunk), 31u);
  so::PooledBufferObjectFree(kept);
  so::PooledBufferObjectFree(0);
  EXPECT_EQ(ReadU32(object_chunk), 32u);
}

TEST_F(OnlineBufferMapTest, AForgedSourceIsCopiedOnlyWithinItsStorage) {
  PlantBytes(kBytes, Pattern(256));
  struct Case {
    const char* name;
    uint32_t data;
    uint32_t size;
    uint32_t capacity;
    uint32_t copied;  // the copy's size (its bytes the source's first ones)
  };
  // Sizes above the capacity are cut to it; a source without data gives no bytes.
  const Case cases[] = {{"size above capacity", kBytes, 0xFFFFFFF0, 200, 200},
                        {"size within", kBytes, 40, 256, 40},
                        {"null data", 0, 50, 50, 0}};
  uint32_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantPooledBuffer(kSource, c.data, c.size, c.capacity);
    const auto [node, inserted] = collections::BufferMapInsert(kMap, id++, kSource);
    ASSERT_TRUE(inserted);
    const uint32_t copy = node + kElementBuffer;
    EXPECT_EQ(Capacity(copy), c.capacity);
    EXPECT_EQ(Size(copy), c.copied);
    EXPECT_TRUE(InStorageChunk(Data(copy)));
    EXPECT_EQ(ReadBytes(Data(copy), c.copied), ReadBytes(kBytes, c.copied));
    EXPECT_EQ(ReadU32(kSource + kPooledBufferSize), c.size);  // the source is not changed
  }

  // Storage that cannot be had, or bytes outside guest memory: refused, nothing kept.
  const uint32_t count = ReadU32(kMap + 4);
  const uint32_t live = LiveBlocks();
  const uint32_t free_blocks = FreeStorageBlocks();
  const Case refused[] = {{"capacity beyond the heap", kBytes, 16, 0xFFFFFF00, 0},
                          {"data outside guest memory", 0xFFFFFF00, 0x1000, 0x1000, 0}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    PlantPooledBuffer(kSource, c.data, c.size, c.capacity);
    const auto [node, inserted] = collections::BufferMapInsert(kMap, 100, kSource);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(node, End());
  }
  EXPECT_EQ(ReadU32(kMap + 4), count);
  EXPECT_EQ(LiveBlocks(), live);
  EXPECT_EQ(FreeStorageBlocks(), free_blocks);
  EXPECT_EQ(tavo::online::strings::TreeFind(
                kMap, [this](uint32_t e) { return ReadU32(e) < 100; },
                [this](uint32_t e) { return 100 < ReadU32(e); }),
            End());
}

TEST_F(OnlineBufferMapTest, ADamagedTreeIsRefusedWithoutTakingStorage) {
  for (uint32_t id : {10u, 20u, 30u, 40u})
    ASSERT_NE(collections::BufferMapSubscript(kMap, id), End());
  so::PooledBufferCreate(kSource, 64);
  PlantU32(kSource + kPooledBufferSize, 8);
  const uint32_t live = LiveBlocks();
  const uint32_t free_blocks = FreeStorageBlocks();
  PlantU32(kMap + 4, 1);  // the count says one, the tree is deeper
  EXPECT_EQ(collections::BufferMapSubscript(kMap, 45), End());
  const auto [node, inserted] = collections::BufferMapInsert(kMap, 45, kSource);
  EXPECT_FALSE(inserted);
  EXPECT_EQ(node, End());
  EXPECT_EQ(LiveBlocks(), live);
  EXPECT_EQ(FreeStorageBlocks(), free_blocks);
  PlantU32(kMap + 4, 4);
  so::PooledBufferDestroy(kSource);
  collections::BufferMapDestroy(kMap);  // every entry's block back once
  EXPECT_EQ(FreeStorageBlocks(), 32u);
}

}  // namespace

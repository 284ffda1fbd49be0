// Container storage: category-7 blocks from any element type's allocator, the largest counts,
// the vector growth rule, pool chunks (category 2), critical-section blocks (category 8), and
// the orderly end when the heap cannot serve a container.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_fixture.h"
#include "online/collections/container_storage.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/category_check.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/strings/memory/allocation_wrappers.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace coll = tavo::online::collections;
namespace cont = tavo::online::containers;
namespace str = tavo::online::strings;

constexpr uint32_t kVector = 0x82620000;  // {first, last, end of storage}

struct OnlineMemoryContainerEnd {
  int32_t code;
};

class OnlineMemoryContainersTest : public OnlineTest {
 protected:
  void TearDown() override {
    vdk::crt::SetExitHook(nullptr);
    EXPECT_TRUE(core::TakeCategoryMismatches().empty());
    OnlineTest::TearDown();
  }
  bool Live(uint32_t pointer) { return vdk::heap::ProcessHeap()->IsLive(pointer - 4); }
  uint32_t Capacity() { return (ReadU32(kVector + 8) - ReadU32(kVector)) / 4; }
  uint32_t Size() { return (ReadU32(kVector + 4) - ReadU32(kVector)) / 4; }
};

TEST_F(OnlineMemoryContainersTest, TheLargestCountsFollowTheElementSize) {
  EXPECT_EQ(cont::ContainerMaxCount(4), 1073741823u);
  EXPECT_EQ(cont::ContainerMaxCount(8), 536870911u);
  EXPECT_EQ(cont::ContainerMaxCount(1), 4294967295u);
  EXPECT_EQ(cont::ContainerMaxCount(132), 4294967295u / 132);
  EXPECT_EQ(cont::ContainerMaxCount(0), 4294967295u);
}

TEST_F(OnlineMemoryContainersTest, StorageIsCategorySevenAndGoesBackThroughAnyAllocator) {
  const uint32_t first = cont::ContainerAllocate(0, 3, 8);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(vdk::heap::ProcessHeap()->Size(first - 4), 28u);  // 24 bytes and the header
  EXPECT_EQ(core::NotedAllocationCategory(first), 7u);
  // Taken as 8-byte elements, given back by a 132-byte element type's allocator object.
  str::ContainerDeallocate(0x82620100, first);
  EXPECT_FALSE(Live(first));
  str::ContainerDeallocate(0, 0);  // null: nothing
  // The collections' name is the same operation.
  const uint32_t second = coll::ContainerAllocate(0, 1, 4);
  EXPECT_EQ(core::NotedAllocationCategory(second), 7u);
  str::ContainerDeallocate(0, second);
  // Nothing for a count of 0; a count above the largest count is refused without a request.
  EXPECT_EQ(cont::ContainerAllocate(0, 0, 4), 0u);
  const uint64_t before = vdk::heap::ProcessHeap()->Stats().allocations;
  EXPECT_EQ(cont::ContainerAllocate(0, 1073741824u, 4), 0u);
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().allocations, before);
}

TEST_F(OnlineMemoryContainersTest, TheFirstContainerRequestMakesTheAllocator) {
  EXPECT_EQ(core::FrameworkAllocatorInstance(), 0u);
  const uint32_t block = cont::ContainerAllocate(0, 2, 4);
  const uint32_t allocator = core::FrameworkAllocatorInstance();
  EXPECT_NE(allocator, 0u);
  const uint32_t another = cont::ContainerAllocate(0, 2, 4);
  EXPECT_EQ(core::FrameworkAllocatorInstance(), allocator);
  str::ContainerDeallocate(0, block);
  str::ContainerDeallocate(0, another);
}

TEST_F(OnlineMemoryContainersTest, VectorsGrowByHalfTheirCapacityOrToTheSizeNeeded) {
  struct Case {
    uint32_t capacity;
    uint32_t needed;
    uint32_t grown;
  };
  for (const Case c : {Case{10, 11, 15}, Case{0, 1, 1}, Case{0, 7, 7}, Case{1, 2, 2},
                       Case{4, 20, 20}, Case{1073741823u, 1073741823u, 1073741823u}}) {
    EXPECT_EQ(cont::ContainerGrownCapacity(c.capacity, c.needed, 1073741823u), c.grown)
        << c.capacity << " " << c.needed;
  }
  // A vector of ten values at capacity 10 takes capacity 15 on the next insertion.
  PlantU32(kVector, 0);
  PlantU32(kVector + 4, 0);
  PlantU32(kVector + 8, 0);
  ASSERT_TRUE(cont::ContainerVectorReserve(kVector, 10, 4));
  for (uint32_t i = 0; i < 10; ++i)
    ASSERT_TRUE(cont::ContainerVectorPushBack32(kVector, 100 + i));
  EXPECT_EQ(Capacity(), 10u);
  const uint32_t old = ReadU32(kVector);
  ASSERT_TRUE(cont::ContainerVectorPushBack32(kVector, 110));
  EXPECT_EQ(Capacity(), 15u);
  EXPECT_EQ(Size(), 11u);
  EXPECT_FALSE(Live(old));  // the old array went back
  for (uint32_t i = 0; i < 11; ++i)
    EXPECT_EQ(ReadU32(ReadU32(kVector) + 4 * i), 100 + i);
  cont::ContainerVectorRelease(kVector);
  EXPECT_EQ(ReadU32(kVector), 0u);
  EXPECT_EQ(ReadU32(kVector + 4), 0u);
  EXPECT_EQ(ReadU32(kVector + 8), 0u);
  // From capacity 0 the first insertion takes exactly one element.
  ASSERT_TRUE(cont::ContainerVectorPushBack32(kVector, 7));
  EXPECT_EQ(Capacity(), 1u);
  cont::ContainerVectorRelease(kVector);
}

TEST_F(OnlineMemoryContainersTest, AReserveOfZeroTakesNothingAndOneAboveTheLargestIsRefused) {
  PlantU32(kVector, 0);
  PlantU32(kVector + 4, 0);
  PlantU32(kVector + 8, 0);
  const uint64_t before = vdk::heap::ProcessHeap()->Stats().allocations;
  EXPECT_TRUE(cont::ContainerVectorReserve(kVector, 0, 4));
  EXPECT_FALSE(cont::ContainerVectorReserve(kVector, 1073741824u, 4));
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().allocations, before);
  EXPECT_EQ(ReadU32(kVector), 0u);
  // A damaged vector (last before first, end before last) counts what lies inside its storage.
  ASSERT_TRUE(cont::ContainerVectorReserve(kVector, 2, 4));
  const uint32_t first = ReadU32(kVector);
  PlantU32(kVector + 4, first - 64);
  ASSERT_TRUE(cont::ContainerVectorPushBack32(kVector, 9));
  EXPECT_EQ(Size(), 1u);
  EXPECT_EQ(ReadU32(ReadU32(kVector)), 9u);
  cont::ContainerVectorRelease(kVector);
}

TEST_F(OnlineMemoryContainersTest, PoolChunksAndCriticalSectionBlocksKeepTheirCategories) {
  const uint32_t chunk = coll::PoolChunkAlloc(776);
  ASSERT_NE(chunk, 0u);
  EXPECT_EQ(core::NotedAllocationCategory(chunk), 2u);
  coll::PoolChunkFree(chunk);
  EXPECT_FALSE(Live(chunk));
  coll::PoolChunkFree(0);

  const uint32_t holder = core::FrameworkNew(4, 0, 0);
  core::CriticalSectionHolderInit(holder);
  const uint32_t section = ReadU32(holder);
  EXPECT_EQ(core::NotedAllocationCategory(section), 8u);
  coll::CriticalSectionBlockFree(section);
  EXPECT_FALSE(Live(section));
  coll::CriticalSectionBlockFree(0);
  core::FrameworkDelete(holder);
}

TEST_F(OnlineMemoryContainersTest, AContainerTheHeapCannotServeEndsTheTitle) {
  vdk::crt::SetExitHook([](int32_t code) { throw OnlineMemoryContainerEnd{code}; });
  core::CurrentFrameworkAllocator();
  vdk::heap::ProcessHeap()->FailNthAllocation(1);
  int32_t code = -1;
  try {
    cont::ContainerAllocate(0, 4, 8);
  } catch (const OnlineMemoryContainerEnd& end) {
    code = end.code;
  }
  EXPECT_EQ(code, 3);
}

}  // namespace

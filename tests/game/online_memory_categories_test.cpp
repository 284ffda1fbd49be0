// The allocation-category check of the heap's checking mode: a release must name its
// allocation's category; one that does not is refused, listed and reported to the heap.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/category_check.h"
#include "online/core_runtime/allocation/framework_allocator.h"

namespace {

namespace core = tavo::online::core_runtime;

class OnlineMemoryCategoryTest : public OnlineTest {
 protected:
  vdk::heap::GuestHeap& Heap() { return *vdk::heap::ProcessHeap(); }
};

TEST_F(OnlineMemoryCategoryTest, AMatchingReleaseGoesBackAndIsForgotten) {
  const uint32_t p = core::FrameworkAlloc(core::CurrentFrameworkAllocator(), 10, 0, 0, 9);
  ASSERT_NE(p, 0u);
  EXPECT_EQ(core::NotedAllocationCategory(p), 9u);
  EXPECT_TRUE(Heap().IsLive(p - 4));
  core::FrameworkFree(core::CurrentFrameworkAllocator(), p, 9);
  EXPECT_FALSE(Heap().IsLive(p - 4));
  EXPECT_EQ(core::NotedAllocationCategory(p), std::nullopt);
  EXPECT_TRUE(core::TakeCategoryMismatches().empty());
}

// Every pair of differing categories of the framework is refused, both ways.
TEST_F(OnlineMemoryCategoryTest, AReleaseNamingAnotherCategoryIsRefusedAndReported) {
  const uint32_t categories[] = {1, 2, 3, 4, 7, 8, 9, 10};
  for (const uint32_t allocated : categories) {
    for (const uint32_t released : categories) {
      if (allocated == released) continue;
      const uint32_t p = core::FrameworkAllocate(8, core::AllocationCategory{allocated});
      ASSERT_NE(p, 0u);
      core::FrameworkFree(core::CurrentFrameworkAllocator(), p, released);
      // Refused: the block is still allocated and still known with its own category.
      EXPECT_TRUE(Heap().IsLive(p - 4)) << allocated << " " << released;
      EXPECT_EQ(core::NotedAllocationCategory(p), allocated);
      EXPECT_EQ(core::TakeCategoryMismatches(),
                (std::vector<core::CategoryMismatch>{{p, p - 4, allocated, released}}));
      // The heap's report: an invalid free of the handed-out address.
      const std::vector<vdk::heap::HeapReport> reports = Heap().TakeReports();
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].fault, vdk::heap::HeapFault::kInvalidFree);
      EXPECT_EQ(reports[0].address, p);
      // Released with its own category, it goes.
      core::FrameworkFree(core::CurrentFrameworkAllocator(), p, allocated);
      EXPECT_FALSE(Heap().IsLive(p - 4));
    }
  }
  EXPECT_TRUE(Heap().TakeReports().empty());
}

TEST_F(OnlineMemoryCategoryTest, TheObjectAndArrayFormsKeepTheirCategoriesApart) {
  const uint32_t object = core::FrameworkNew(12, 0, 0);
  const uint32_t array = core::FrameworkNewArray(12, 0, 0);
  EXPECT_EQ(core::NotedAllocationCategory(object), 3u);
  EXPECT_EQ(core::NotedAllocationCategory(array), 4u);
  core::FrameworkDeleteArray(object);  // an object released as an array
  core::FrameworkDelete(array);        // an array released as an object
  EXPECT_EQ(
      core::TakeCategoryMismatches(),
      (std::vector<core::CategoryMismatch>{{object, object - 4, 3, 4}, {array, array - 4, 4, 3}}));
  EXPECT_EQ(Heap().TakeReports().size(), 2u);
  core::FrameworkDelete(object);
  core::FrameworkDeleteArray(array);
  EXPECT_TRUE(core::TakeCategoryMismatches().empty());
}

TEST_F(OnlineMemoryCategoryTest, ABlockTheCheckHasNotSeenIsReleasedUnchecked) {
  const uint32_t p = core::FrameworkAllocate(8, core::AllocationCategory::kText);
  // A framework reset forgets what the check knew; the block stays releasable.
  tavo::online::foundation::ResetFrameworkState();
  EXPECT_EQ(core::NotedAllocationCategory(p), std::nullopt);
  core::FrameworkFree(0, p, 3);
  EXPECT_FALSE(Heap().IsLive(p - 4));
  EXPECT_TRUE(core::TakeCategoryMismatches().empty());
  core::FrameworkFree(0, 0, 5);  // null: nothing to check
  EXPECT_TRUE(core::TakeCategoryMismatches().empty());
}

TEST_F(OnlineMemoryCategoryTest, CategoriesHaveNamesForTheReport) {
  EXPECT_STREQ(core::AllocationCategoryName(2), "pool chunks");
  EXPECT_STREQ(core::AllocationCategoryName(4), "object arrays");
  EXPECT_STREQ(core::AllocationCategoryName(5), "no framework category");
}

TEST_F(OnlineMemoryCategoryTest, TheSizedBlockPairAgrees) {
  const uint32_t p = core::FrameworkMalloc(6);
  EXPECT_EQ(core::NotedAllocationCategory(p - 4), 1u);
  core::FrameworkMallocFree(p);
  EXPECT_TRUE(core::TakeCategoryMismatches().empty());
  EXPECT_FALSE(Heap().IsLive(p - 8));
}

}  // namespace

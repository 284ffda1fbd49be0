// Allocation categories of the timing layer's blocks, as the allocator's hooks see them: every
// block is made and released in one category (the digest text and the interval timer's text 9;
// the start record, the kind-settings table, hashers, timers and completion records 3; the
// per-instance settings arrays 10).
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_allocation_hooks.h"
#include "online/collections/interval_timer.h"
#include "online/collections/timed_operation_completion.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/cipher/md5.h"
#include "online/foundation/objects/global_registry.h"
#include "online/strings/crypto/hmac_md5.h"
#include "online/strings/instances/kind_settings.h"
#include "online/strings/timing/wait_timer.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace fw = tavo::online::foundation;
namespace strings = tavo::online::strings;
namespace collections = tavo::online::collections;

constexpr uint32_t kAllocHook = 0x82100400;
constexpr uint32_t kReleaseHook = 0x82100404;
constexpr uint32_t kContext = 0x82600000;
constexpr uint32_t kOperation = 0x82600200;

// SetUp registers the recording hooks before it installs them. From then on each allocation and
// release adds an entry to allocs_ and releases_, which the two helpers reduce to categories.
class OnlineTimingReviewCategoriesTest : public FrameworkHooksTest {
 protected:
  void SetUp() override {
    FrameworkHooksTest::SetUp();
    RegisterHooks(kAllocHook, kReleaseHook);
    InstallHooks();
  }

  // Keeps the order of the calls, so a comparison checks which block came first as well as its
  // category.
  std::vector<uint32_t> AllocCategories() const {
    std::vector<uint32_t> categories;
    for (const AllocCall& call : allocs_)
      categories.push_back(std::get<4>(call));
    return categories;
  }
  std::vector<uint32_t> ReleaseCategories() const {
    std::vector<uint32_t> categories;
    for (const ReleaseCall& call : releases_)
      categories.push_back(std::get<2>(call));
    return categories;
  }
};

TEST_F(OnlineTimingReviewCategoriesTest, EachBlockIsReleasedInItsAllocationsCategory) {
  // `allocated` and `released` list the categories in call order; `what` names the case in a
  // failure message.
  struct Case {
    const char* what;
    std::function<void()> run;
    std::vector<uint32_t> allocated, released;
  };
  // Parentheses matter here: braces would make a vector of the two elements 16 and 10.
  const std::vector<uint32_t> sixteen_tens(16, 10);
  std::vector<uint32_t> table_and_arrays{3};
  table_and_arrays.insert(table_and_arrays.end(), sixteen_tens.begin(), sixteen_tens.end());
  // Release runs the other way round: the sixteen arrays go first and the table that was allocated
  // before them goes last.
  std::vector<uint32_t> arrays_and_table = sixteen_tens;
  arrays_and_table.push_back(3);
  const Case cases[] = {
      {"digest text",
       [] {
         core::Md5Init(kContext);
         core::Md5Final(kContext);
         // The context must be finalised first. An unfinished one yields the shared empty literal,
         // which has no block of its own to release.
         const uint32_t text = strings::Md5HexDigest(kContext);
         // The block starts four bytes before the characters, at the length word, so that address
         // is what the allocator must get back.
         core::FrameworkRelease(text - 4, core::AllocationCategory::kText);
       },
       {9},
       {9}},
      {"start record",
       [] {
         strings::GetStartTimeRecord();
         // The record is kept between calls, so without this release a later request would return
         // the same one and allocate nothing.
         strings::ReleaseStartTimeRecord();
       },
       {3},
       {3}},
      {"kind-settings table of two instances",
       [] {
         fw::SetGlobalRegistryInstanceCount(2);
         strings::BuildKindSettingsTable();
         strings::DestroyKindSettingsTable();
         // The count belongs to no object of this case and would still be 2 for the cases after
         // it. It is put back only after the table is destroyed, so building and destroying see
         // the same count.
         fw::SetGlobalRegistryInstanceCount(1);
       },
       table_and_arrays, arrays_and_table},
      {"hasher",
       [] {
         const uint32_t hasher = core::FrameworkAllocate(176, core::AllocationCategory::kObject);
         strings::HmacMd5HasherInit(hasher);
         // Slot 0 with flag 1 is the deleting destructor, which also frees the object's block.
         vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, hasher, 1u);
       },
       {3},
       {3}},
      {"interval timer and its text",
       [] {
         const uint32_t timer = core::FrameworkAllocate(24, core::AllocationCategory::kObject);
         // Initialising the timer allocates its text, hence 3 then 9. On deletion the text goes
         // before the object that points to it, hence 9 then 3.
         collections::IntervalTimerInit(timer);
         vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, timer, 1u);
       },
       {3, 9},
       {9, 3}},
      {"completion record",
       [] {
         core::TimedOperationInit(kOperation, 0);
         // The operation lies at a fixed address and was never allocated, so its count must not
         // fall to zero here.
         vdk::guest::At<vdk::be_u32>(kOperation + 4) = 2;  // the delegate's and another's
         const uint32_t record = core::FrameworkAllocate(16, core::AllocationCategory::kObject);
         // Completion takes over the record: nothing here frees it, yet one release in category 3
         // is expected.
         collections::TimedOperationComplete(kOperation, record);
       },
       {3},
       {3}},
  };
  for (const Case& c : cases) {
    // Both logs are emptied so that calls made during set-up or by an earlier case are not
    // counted.
    allocs_.clear();
    releases_.clear();
    c.run();
    EXPECT_EQ(AllocCategories(), c.allocated) << c.what;
    EXPECT_EQ(ReleaseCategories(), c.released) << c.what;
  }
}

TEST_F(OnlineTimingReviewCategoriesTest, TheTimersDestructorRestoresItsClassAndReleasesItsText) {
  constexpr uint32_t kTimer = 0x82600400;
  constexpr uint32_t kDerivedTable = 0x82610000;
  collections::IntervalTimerInit(kTimer);
  const uint32_t text = ReadU32(kTimer + 20);
  // Stands in for a derived class's table, which the destructor must replace with its own.
  PlantU32(kTimer, kDerivedTable);
  releases_.clear();
  collections::IntervalTimerDestroy(kTimer);
  EXPECT_EQ(ReadU32(kTimer), collections::IntervalTimerTable());
  // Exactly one release, because the timer itself is at a fixed address. The assertion also guards
  // the indexing below.
  ASSERT_EQ(releases_.size(), 1u);
  EXPECT_EQ(std::get<1>(releases_[0]), text - 4);
  EXPECT_EQ(std::get<2>(releases_[0]), 9u);
}

}  // namespace

// The shared service object: made on first acquisition, counted per holder, destroyed with its
// state object by the last release (which clears the process-wide reference so that the next
// acquisition makes a new one), and the shared-service handle's destruction.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_records_fixture.h"
#include "online/collections/shared_class_destructors.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/shared_service.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/shared_objects/jobs/shared_service.h"

namespace {

namespace col = tavo::online::collections;
namespace core = tavo::online::core_runtime;
namespace so = tavo::online::shared_objects;

constexpr uint32_t kHandle = 0x82600000;
constexpr uint32_t kCategoryObject = 3;

// The framework's global lock is made before a case starts counting allocations.
class OnlineRecordsReviewSharedService : public OnlineRecordsTest {
 protected:
  void SetUp() override {
    OnlineRecordsTest::SetUp();
    ASSERT_NE(core::FrameworkGlobalLockAddress(), 0u);
    ForgetCalls();
  }
};

TEST_F(OnlineRecordsReviewSharedService, TheFirstAcquisitionMakesTheObjectAndItsZeroedState) {
  const uint32_t object = so::AcquireSharedService();
  ASSERT_NE(object, 0u);
  EXPECT_EQ(core::SharedServiceObject(), object);
  EXPECT_EQ(ReadU32(object), so::SharedServiceTable());
  EXPECT_EQ(ReadU32(object + 4), 1u);  // the caller's reference
  const uint32_t state = ReadU32(object + 8);
  ASSERT_NE(state, 0u);
  for (uint32_t i = 0; i < 100; i += 4)
    EXPECT_EQ(ReadU32(state + i), 0u) << i;
  // Two objects of category 3: 12 and 100 bytes (the header word in front of each).
  std::vector<uint32_t> sizes;
  for (const auto& [total, size, file, line, category] : allocs_) {
    EXPECT_EQ(category, kCategoryObject);
    sizes.push_back(size);
  }
  EXPECT_EQ(sizes, (std::vector<uint32_t>{12, 100}));
}

TEST_F(OnlineRecordsReviewSharedService, EachAcquisitionAddsAReferenceToTheSameObject) {
  const uint32_t object = so::AcquireSharedService();
  allocs_.clear();
  EXPECT_EQ(so::AcquireSharedService(), object);
  EXPECT_EQ(so::AcquireSharedService(), object);
  EXPECT_EQ(ReadU32(object + 4), 3u);
  EXPECT_TRUE(allocs_.empty());
}

TEST_F(OnlineRecordsReviewSharedService, TheLastReleaseDestroysTheObjectAndClearsTheReference) {
  const uint32_t object = so::AcquireSharedService();
  const uint32_t state = ReadU32(object + 8);
  so::AcquireSharedService();
  ForgetCalls();

  core::ReleaseSharedService();
  EXPECT_EQ(core::SharedServiceObject(), object);
  EXPECT_EQ(ReadU32(object + 4), 1u);
  EXPECT_EQ(ReleaseCount(), 0u);

  core::ReleaseSharedService();
  EXPECT_EQ(core::SharedServiceObject(), 0u);
  EXPECT_EQ(Released(kCategoryObject), (std::vector<uint32_t>{state, object}));
  EXPECT_EQ(ReleaseCount(), 2u);

  // A release with no object does nothing.
  core::ReleaseSharedService();
  EXPECT_EQ(ReleaseCount(), 2u);

  // The next acquisition makes a fresh object with a count of 1.
  allocs_.clear();
  const uint32_t fresh = so::AcquireSharedService();
  ASSERT_NE(fresh, 0u);
  EXPECT_EQ(core::SharedServiceObject(), fresh);
  EXPECT_EQ(ReadU32(fresh + 4), 1u);
  EXPECT_EQ(allocs_.size(), 2u);
}

TEST_F(OnlineRecordsReviewSharedService, ARefusedBlockKeepsNothing) {
  refuse_ = true;
  EXPECT_EQ(so::AcquireSharedService(), 0u);
  EXPECT_EQ(core::SharedServiceObject(), 0u);
  refuse_ = false;
  // The state refused after the object was made: the object goes back.
  int calls = 0;
  allocs_.clear();
  ForgetCalls();
  // Refuse the second allocation only.
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kAllocHook, [this, &calls](uint32_t total, uint32_t size, uint32_t file, uint32_t line,
                                 uint32_t category) -> uint32_t {
        allocs_.emplace_back(total, size, file, line, category);
        if (++calls == 2) return 0;
        return vdk::crt::Malloc(total);
      });
  EXPECT_EQ(so::AcquireSharedService(), 0u);
  EXPECT_EQ(core::SharedServiceObject(), 0u);
  EXPECT_EQ(allocs_.size(), 2u);
  EXPECT_EQ(Released(kCategoryObject).size(), 1u);
}

struct HandleCase {
  const char* name;
  bool owns_object;
  uint32_t holders;  // references on the shared object before the handle goes
};

class OnlineRecordsReviewSharedServiceHandle : public OnlineRecordsReviewSharedService,
                                               public testing::WithParamInterface<HandleCase> {};

TEST_P(OnlineRecordsReviewSharedServiceHandle, DestroyFreesTheOwnedObjectAndReleasesOneReference) {
  const HandleCase& c = GetParam();
  uint32_t object = 0;
  for (uint32_t i = 0; i < c.holders; ++i)
    object = so::AcquireSharedService();
  const uint32_t state = ReadU32(object + 8);
  const uint32_t owned = c.owns_object ? core::FrameworkNew(24, 0, 0) : 0;
  PlantU32(kHandle, owned);
  ForgetCalls();

  col::SharedServiceHandleDestroy(kHandle);

  std::vector<uint32_t> expected;
  if (c.owns_object) expected.push_back(owned);
  if (c.holders == 1) {
    expected.push_back(state);
    expected.push_back(object);
    EXPECT_EQ(core::SharedServiceObject(), 0u);
  } else {
    EXPECT_EQ(core::SharedServiceObject(), object);
    EXPECT_EQ(ReadU32(object + 4), c.holders - 1);
  }
  EXPECT_EQ(Released(kCategoryObject), expected);
  EXPECT_EQ(ReleaseCount(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    OnlineRecordsReview, OnlineRecordsReviewSharedServiceHandle,
    testing::Values(HandleCase{"OwnedLastHolder", true, 1}, HandleCase{"NullLastHolder", false, 1},
                    HandleCase{"OwnedOneOfTwo", true, 2}, HandleCase{"NullOneOfThree", false, 3}),
    [](const testing::TestParamInfo<HandleCase>& each) { return each.param.name; });

}  // namespace

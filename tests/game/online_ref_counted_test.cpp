// The reference-counted base: constructors, AddRef and Release through the method table, the
// destruction by the last Release, and the count under two threads.
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/guest_thread_scope.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"

namespace {

namespace fw = tavo::online::foundation;

// A derived class of the test: its own slot 0 (recorded), the base's AddRef and Release.
constexpr uint32_t kTestDestructor = tavo::online::MethodBlockOf(42).Address(762);

// Runs guest objects whose word at +0 is a method table and whose word at +4 is a count. SetUp
// builds a second table in guest memory: its slot 0 is a double that records the call, while slots
// 1 and 2 are copied from the base's table, so the real AddRef and Release run. Objects from
// MakeDerived use that table, and their destruction only adds an entry to destroyed_. Objects from
// RefCountedInit keep the base table and reach the real deleting destructor.
class RefCountedTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kTestDestructor,
                                                 [this](uint32_t object, uint32_t flags) {
                                                   destroyed_.push_back({object, flags});
                                                   // Nothing is freed here, so kObject, which is
                                                   // planted memory and no heap block, can reach count
                                                   // 0 and still be read.
                                                   return object;
                                                 });
    const uint32_t base = fw::RefCountedTable();
    derived_table_ = 0x82610000;
    PlantU32(derived_table_, kTestDestructor);
    PlantU32(derived_table_ + 4, ReadU32(base + 4));
    PlantU32(derived_table_ + 8, ReadU32(base + 8));
  }

  // A derived object at `object` with the given count.
  void MakeDerived(uint32_t object, uint32_t count) {
    PlantU32(object, derived_table_);
    PlantU32(object + 4, count);
  }

  struct Destroyed {
    uint32_t object;
    uint32_t flags;
    // EXPECT_EQ on the vectors needs this; both the address and the flags must match.
    bool operator==(const Destroyed&) const = default;
  };
  std::vector<Destroyed> destroyed_;
  uint32_t derived_table_ = 0;
};

constexpr uint32_t kObject = 0x82600000;

TEST_F(RefCountedTest, ConstructorsStoreTheBaseTableAndTheirCount) {
  EXPECT_EQ(fw::RefCountedInit(kObject), kObject);
  EXPECT_EQ(ReadU32(kObject), fw::RefCountedTable());
  EXPECT_EQ(ReadU32(kObject + 4), 1u);
  EXPECT_EQ(fw::RefCountedInitZero(kObject), kObject);
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
  EXPECT_EQ(fw::GetSecondWord(kObject), 0u);
}

TEST_F(RefCountedTest, TheLastReleaseCallsSlotZeroWithFlagsOne) {
  // The release takes the count from 1 to 0, so slot 0 runs once and receives flags 1.
  MakeDerived(kObject, 1);
  fw::RefCountedReleaseCall(kObject);
  EXPECT_EQ(destroyed_, (std::vector<Destroyed>{{kObject, 1}}));
}

TEST_F(RefCountedTest, AddRefAndReleaseKeepAnObjectAliveWhileOwned) {
  MakeDerived(kObject, 0);
  EXPECT_EQ(fw::RefCountedAddRefCall(kObject), kObject);
  EXPECT_EQ(fw::RefCountedAddRefCall(kObject), kObject);
  EXPECT_EQ(fw::GetSecondWord(kObject), 2u);
  fw::RefCountedReleaseCall(kObject);
  EXPECT_TRUE(destroyed_.empty());
  EXPECT_EQ(fw::GetSecondWord(kObject), 1u);
  fw::RefCountedReleaseCall(kObject);
  EXPECT_EQ(destroyed_.size(), 1u);
}

TEST_F(RefCountedTest, AReleaseBelowZeroIsNotDetected) {
  MakeDerived(kObject, 0);
  // The count wraps from 0 to 0xFFFFFFFF. Destruction follows only from reaching 0, so slot 0 is
  // not called.
  fw::RefCountedReleaseCall(kObject);
  EXPECT_TRUE(destroyed_.empty());
  EXPECT_EQ(fw::GetSecondWord(kObject), 0xFFFFFFFFu);
}

TEST_F(RefCountedTest, TheBaseDeletingDestructorClearsTheCountAndFreesOnFlagOne) {
  // A real heap block is needed because the base's slot 0 frees the object.
  const uint32_t object = tavo::online::core_runtime::FrameworkNew(8, 0, 0);
  ASSERT_NE(object, 0u);
  fw::RefCountedInit(object);
  fw::RefCountedReleaseCall(object);  // the base's slot 0: freed (the checking heap sees it)
  const uint32_t kept = tavo::online::core_runtime::FrameworkNew(8, 0, 0);
  fw::RefCountedInit(kept);
  // The planted 5 shows that the 0 read below was written by the destructor. Flags 0 leave the
  // block allocated, so those reads are valid and the case must free it itself.
  PlantU32(kept + 4, 5);
  EXPECT_EQ(fw::RefCountedDeletingDestructor(kept, 0), kept);
  EXPECT_EQ(ReadU32(kept), fw::RefCountedTable());
  EXPECT_EQ(ReadU32(kept + 4), 0u);
  tavo::online::core_runtime::FrameworkDelete(kept);
}

TEST_F(RefCountedTest, TwoThreadsAddingAndReleasingLeaveTheCountUnchanged) {
  // The case's own reference keeps the count between 1 and 3, so no release destroys the object.
  MakeDerived(kObject, 1);
  constexpr int kRounds = 100000;
  auto work = [&] {
    vdk::runtime::GuestThreadScope scope;
    // A failed ASSERT leaves only this lambda; the thread ends and the joins still return.
    ASSERT_TRUE(scope.ok());
    for (int i = 0; i < kRounds; ++i) {
      fw::RefCountedAddRefCall(kObject);
      fw::RefCountedReleaseCall(kObject);
    }
  };
  std::thread first(work);
  std::thread second(work);
  first.join();
  second.join();
  EXPECT_EQ(fw::GetSecondWord(kObject), 1u);
  EXPECT_TRUE(destroyed_.empty());
}

}  // namespace

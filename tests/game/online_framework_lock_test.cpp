// Framework locks: holders and lock objects on console critical sections,
// recursive entry, the locking switch, the threading switch step, and mutual
// exclusion between two threads.
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/heap/allocation.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/online_methods.h"
#include "support/log_capture.h"

namespace {

namespace core = tavo::online::core_runtime;

constexpr uint32_t kReleaseHook = tavo::online::MethodBlockOf(43).Address(761);
constexpr uint32_t kRecord = 0x82600000;  // holders and lock objects the tests plant
// A guest address with nothing committed: a lock step that touched it would
// fault.
constexpr uint32_t kUncommitted = 0x9F000000;

// Critical-section fields: lock count (-1 free) at +16, recursion at +20, owner
// at +24.
constexpr uint32_t kLockCount = 16;
constexpr uint32_t kRecursion = 20;
constexpr uint32_t kOwner = 24;

class FrameworkLockTest : public OnlineTest {
 protected:
  // A holder at kRecord with a fresh critical section; returns the section.
  uint32_t MakeHolder(uint32_t holder = kRecord) {
    core::CriticalSectionHolderInit(holder);
    return ReadU32(holder);
  }
};

TEST_F(FrameworkLockTest, AHolderOwnsAnInitialisedCriticalSectionOfCategoryEight) {
  std::vector<uint32_t> categories;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kReleaseHook, [&](uint32_t block, uint32_t, uint32_t category) {
        categories.push_back(category);
        vdk::crt::Free(block);
      });
  core::SetFrameworkReleaseHook(kReleaseHook);
  EXPECT_EQ(core::CriticalSectionHolderInit(kRecord), kRecord);
  const uint32_t section = ReadU32(kRecord);
  ASSERT_NE(section, 0u);
  EXPECT_EQ(ReadU32(section - 4), kReleaseHook);  // a framework block
  EXPECT_EQ(ReadU8(section), 1u);
  EXPECT_EQ(ReadU32(section + 8), section + 8);  // empty wait list
  EXPECT_EQ(ReadU32(section + kLockCount), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(section + kOwner), 0u);

  core::CriticalSectionRelease(kRecord);
  EXPECT_EQ(ReadU32(kRecord), 0u);
  EXPECT_EQ(categories, (std::vector<uint32_t>{8}));
}

TEST_F(FrameworkLockTest, ALockObjectHasItsSectionAClearedFlagItsTagAndTwoZeroWords) {
  for (uint32_t i = 0; i < 20; ++i)
    PlantU8(kRecord + i, 0xEE);
  EXPECT_EQ(core::CriticalSectionObjectInit(kRecord, 0x40000000), kRecord);
  EXPECT_NE(ReadU32(kRecord), 0u);
  EXPECT_EQ(ReadU8(kRecord + 4), 0u);
  EXPECT_EQ(ReadU32(kRecord + 8), 0x40000000u);
  EXPECT_EQ(ReadU32(kRecord + 12), 0u);
  EXPECT_EQ(ReadU32(kRecord + 16), 0u);
  // The lock operations take it as they take a holder.
  core::FrameworkLock(kRecord);
  EXPECT_EQ(ReadU32(ReadU32(kRecord) + kRecursion), 1u);
  core::FrameworkUnlock(kRecord);
  EXPECT_EQ(ReadU32(ReadU32(kRecord) + kLockCount), 0xFFFFFFFFu);
  core::CriticalSectionRelease(kRecord);
}

TEST_F(FrameworkLockTest, TheOwningThreadEntersTwiceAndTheLockIsFreeOnlyAfterTwoLeaves) {
  const uint32_t section = MakeHolder();
  core::FrameworkLock(kRecord);
  core::FrameworkLock(kRecord);
  EXPECT_EQ(ReadU32(section + kRecursion), 2u);
  EXPECT_NE(ReadU32(section + kOwner), 0u);
  core::FrameworkUnlock(kRecord);
  EXPECT_EQ(ReadU32(section + kRecursion), 1u);
  EXPECT_NE(ReadU32(section + kOwner), 0u);
  core::FrameworkUnlock(kRecord);
  EXPECT_EQ(ReadU32(section + kOwner), 0u);
  EXPECT_EQ(ReadU32(section + kLockCount), 0xFFFFFFFFu);
}

TEST_F(FrameworkLockTest, WithLockingDisabledLockStepsTouchNothingWhateverTheHolder) {
  PlantU32(kRecord, kUncommitted);  // a holder whose section was never made
  core::DisableFrameworkLocking();
  EXPECT_TRUE(core::FrameworkLockingDisabled());
  core::FrameworkLock(kRecord);
  core::FrameworkUnlock(kRecord);
  core::FrameworkAllocatorLock(kRecord);
  core::FrameworkAllocatorUnlock(kRecord);
  { core::FrameworkScopedLock scoped(kRecord); }
  core::EnableFrameworkLocking();
  EXPECT_FALSE(core::FrameworkLockingDisabled());
}

TEST_F(FrameworkLockTest, AFrameworkResetTurnsLockingBackOn) {
  core::DisableFrameworkLocking();
  tavo::online::foundation::ResetFrameworkState();
  EXPECT_FALSE(core::FrameworkLockingDisabled());
}

TEST_F(FrameworkLockTest, AHolderWithoutASectionIsRefusedWithoutFaulting) {
  PlantU32(kRecord, 0);
  core::FrameworkLock(kRecord);
  core::FrameworkUnlock(kRecord);
}

TEST_F(FrameworkLockTest, AScopedLockOfAddressZeroIsNeitherEnteredNorLeft) {
  // 0 is the address of a process-wide record that could not be made: its users go on unlocked,
  // and nothing at guest address 0 is read.
  tavo::test::LogCapture capture;
  { core::FrameworkScopedLock scoped(0); }
  for (const std::string& line : capture.Lines())
    EXPECT_EQ(line.find("has no critical section"), std::string::npos) << line;
}

TEST_F(FrameworkLockTest, TheAllocatorsLockIsTheHolderItsLockWordNames) {
  constexpr uint32_t kAllocator = kRecord + 0x100;
  const uint32_t first_word_section = MakeHolder(kRecord);   // what word 0 points at
  const uint32_t lock_section = MakeHolder(kRecord + 0x40);  // the allocator's holder
  PlantU32(kAllocator, kRecord);
  PlantU32(kAllocator + 16, kRecord + 0x40);
  core::FrameworkAllocatorLock(kAllocator);
  EXPECT_EQ(ReadU32(lock_section + kRecursion), 1u);
  EXPECT_EQ(ReadU32(first_word_section + kLockCount), 0xFFFFFFFFu);
  core::FrameworkAllocatorUnlock(kAllocator);
  EXPECT_EQ(ReadU32(lock_section + kLockCount), 0xFFFFFFFFu);
  // An allocator without a holder skips the steps.
  PlantU32(kAllocator + 16, 0);
  core::FrameworkAllocatorLock(kAllocator);
  core::FrameworkAllocatorUnlock(kAllocator);
}

TEST_F(FrameworkLockTest, TurningLockingOnInsideAPairLeavesTheLockHeldOnceForTheClosingUnlock) {
  const uint32_t section = MakeHolder();
  core::DisableFrameworkLocking();
  core::FrameworkLock(kRecord);  // nothing: locking is off
  EXPECT_EQ(ReadU32(section + kLockCount), 0xFFFFFFFFu);
  core::ApplyFrameworkThreading(kRecord, true);
  EXPECT_FALSE(core::FrameworkLockingDisabled());
  EXPECT_EQ(ReadU32(section + kRecursion), 1u);
  core::FrameworkUnlock(kRecord);
  EXPECT_EQ(ReadU32(section + kLockCount), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(section + kOwner), 0u);
}

TEST_F(FrameworkLockTest, TurningLockingOffInsideAPairReleasesOnceAndTheClosingUnlockDoesNothing) {
  const uint32_t section = MakeHolder();
  core::FrameworkLock(kRecord);
  EXPECT_EQ(ReadU32(section + kRecursion), 1u);
  core::ApplyFrameworkThreading(kRecord, false);
  EXPECT_TRUE(core::FrameworkLockingDisabled());
  EXPECT_EQ(ReadU32(section + kLockCount), 0xFFFFFFFFu);
  core::FrameworkUnlock(kRecord);
  EXPECT_EQ(ReadU32(section + kLockCount), 0xFFFFFFFFu);
  // Staying as it is: threaded while locking is on takes nothing more.
  core::EnableFrameworkLocking();
  core::FrameworkLock(kRecord);
  core::ApplyFrameworkThreading(kRecord, true);
  EXPECT_EQ(ReadU32(section + kRecursion), 1u);
  core::FrameworkUnlock(kRecord);
  EXPECT_EQ(ReadU32(section + kLockCount), 0xFFFFFFFFu);
}

TEST_F(FrameworkLockTest, TwoThreadsUpdateAGuestCounterUnderTheLockWithoutLosingACount) {
  MakeHolder();
  constexpr uint32_t kCounter = kRecord + 0x200;
  PlantU32(kCounter, 0);
  constexpr int kRounds = 20000;
  auto work = [&] {
    vdk::runtime::GuestThreadScope guest;
    ASSERT_TRUE(guest.ok());
    for (int i = 0; i < kRounds; ++i) {
      core::FrameworkScopedLock scoped(kRecord);
      // Read, give the other thread a chance, write: a lost update without the
      // lock.
      const uint32_t value = vdk::guest::At<vdk::be_u32>(kCounter);
      if ((i & 63) == 0) std::this_thread::yield();
      vdk::guest::At<vdk::be_u32>(kCounter) = value + 1;
    }
  };
  std::thread first(work);
  std::thread second(work);
  first.join();
  second.join();
  EXPECT_EQ(ReadU32(kCounter), 2u * kRounds);
  EXPECT_EQ(ReadU32(ReadU32(kRecord) + kLockCount), 0xFFFFFFFFu);
}

constinit core::ProcessLockedRecord g_two_locks{"test record", 52, 8, 2, 7};

TEST_F(FrameworkLockTest, AProcessRecordIsMadeOncePerGenerationZeroedWithItsLockObjects) {
  const uint32_t record = g_two_locks.Address();
  ASSERT_NE(record, 0u);
  EXPECT_EQ(g_two_locks.Address(), record);
  EXPECT_EQ(ReadBytes(record, 8), (std::vector<uint8_t>(8, 0)));
  for (uint32_t lock : {record + 8, record + 28}) {
    const uint32_t section = ReadU32(lock);
    ASSERT_NE(section, 0u);
    EXPECT_EQ(ReadU32(section + kLockCount), 0xFFFFFFFFu);
    EXPECT_EQ(ReadU8(lock + 4), 0u);
    EXPECT_EQ(ReadU32(lock + 8), 7u);  // the tag
  }
  EXPECT_NE(ReadU32(record + 8), ReadU32(record + 28));  // a section each
  EXPECT_EQ(ReadBytes(record + 48, 4), (std::vector<uint8_t>(4, 0)));

  tavo::online::foundation::ResetFrameworkState();  // the next generation makes its own
  PlantU32(record + 8, 0);
  const uint32_t again = g_two_locks.Address();
  ASSERT_NE(again, 0u);
  EXPECT_NE(ReadU32(again + 8), 0u);
}

}  // namespace

// The framework's lock order: a lock of a lower rank taken while a higher one is held aborts with
// both locks named; the allowed orders, re-entry and locks left out of order pass.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/locks/lock_order.h"

namespace {

namespace core = tavo::online::core_runtime;
using core::LockRank;

// These addresses are spelled out in hexadecimal in the expected abort messages below, so changing
// one means changing its messages.
constexpr uint32_t kGlobal = 0x82600000;
constexpr uint32_t kMaster = 0x82600010;
constexpr uint32_t kObjectA = 0x82600020;
constexpr uint32_t kObjectB = 0x82600030;
constexpr uint32_t kMulti = 0x82600040;

class OnlineLockOrderTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // All five get a section, but kObjectA and kObjectB are given no rank and so count as object
    // locks.
    for (const uint32_t lock : {kGlobal, kMaster, kObjectA, kObjectB, kMulti})
      core::CriticalSectionHolderInit(lock);
    core::AssignLockRank(kGlobal, LockRank::kGlobal);
    core::AssignLockRank(kMaster, LockRank::kMaster);
    core::AssignLockRank(kMulti, LockRank::kHttpMultiHandle);
  }
  void TearDown() override {
    for (const uint32_t lock : {kGlobal, kMaster, kObjectA, kObjectB, kMulti})
      core::CriticalSectionRelease(lock);
    OnlineTest::TearDown();
  }
};

TEST_F(OnlineLockOrderTest, TheDocumentedOrdersReEntryAndOutOfOrderLeavesPass) {
  core::FrameworkLock(kGlobal);
  core::FrameworkLock(kMaster);
  // The global lock ranks below the master lock already held, yet this passes because the thread
  // holds it already.
  core::FrameworkLock(kGlobal);  // re-entering a held lock
  core::FrameworkLock(kObjectA);
  core::FrameworkLock(kObjectB);  // object locks nest among themselves
  core::FrameworkLock(kMulti);
  EXPECT_TRUE(core::HoldsLockOfRank(LockRank::kMaster));
  core::FrameworkUnlock(kMaster);  // left before the locks taken after it
  // This undoes only the re-entry. The global lock stays held until its second unlock, at the end
  // of the sequence.
  core::FrameworkUnlock(kGlobal);
  core::FrameworkUnlock(kMulti);
  core::FrameworkUnlock(kObjectB);
  core::FrameworkUnlock(kObjectA);
  core::FrameworkUnlock(kGlobal);
  EXPECT_FALSE(core::HoldsLockOfRank(LockRank::kMaster));
  EXPECT_FALSE(core::HoldsLockOfRank(LockRank::kGlobal));
  // There is no result to compare: the step passes by returning instead of aborting.
  core::ExpectNoLockOfRank(LockRank::kMaster, "completion callbacks");
}

TEST_F(OnlineLockOrderTest, ALockTakenAgainstTheOrderAborts) {
  struct Case {
    uint32_t first;
    uint32_t second;
    const char* message;
  };
  // Each case takes two locks of neighbouring ranks the wrong way round, so together they cover
  // the order global, master, object, multi-handle.
  const Case cases[] = {
      {kMaster, kGlobal, "global lock 82600000 taken while holding master lock 82600010"},
      {kObjectA, kMaster, "master lock 82600010 taken while holding object lock 82600020"},
      {kMulti, kObjectA, "object lock 82600020 taken while holding multi-handle lock 82600040"},
  };
  for (const Case& c : cases) {
    // The statement runs in a child process that dies, so the locks it takes are never held in the
    // test itself and need no unlock.
    EXPECT_DEATH(
        {
          core::FrameworkLock(c.first);
          core::FrameworkLock(c.second);
        },
        c.message);
  }
}

TEST_F(OnlineLockOrderTest, ACompletionStepUnderTheMasterLockAborts) {
  EXPECT_DEATH(
      {
        core::FrameworkLock(kMaster);
        core::ExpectNoLockOfRank(LockRank::kMaster, "completion callbacks");
      },
      "completion callbacks entered holding master lock 82600010");
}

TEST_F(OnlineLockOrderTest, NothingIsCheckedWhileCheckingIsOffOrLockingDisabled) {
  // Master before global would abort with checking on. Both locks are left again before checking
  // returns, so no lock taken unchecked is still held then.
  core::SetLockOrderChecking(false);
  core::FrameworkLock(kMaster);
  core::FrameworkLock(kGlobal);
  core::FrameworkUnlock(kGlobal);
  core::FrameworkUnlock(kMaster);
  core::SetLockOrderChecking(true);
  core::DisableFrameworkLocking();
  core::FrameworkLock(kMaster);
  core::FrameworkLock(kGlobal);
  // The master lock was asked for above, but with locking disabled it is not counted as held.
  EXPECT_FALSE(core::HoldsLockOfRank(LockRank::kMaster));
  core::FrameworkUnlock(kGlobal);
  core::FrameworkUnlock(kMaster);
  // Locking is switched on again so that the tests that run afterwards are checked as usual.
  core::EnableFrameworkLocking();
}

}  // namespace

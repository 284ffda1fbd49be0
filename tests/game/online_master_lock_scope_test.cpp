// Master-lock scopes nested on one thread: the core's lock stays held by the thread until its
// outermost scope ends, another thread enters it only then, and a nested scope of another core
// holds that core's lock for its own extent.
#include <cstdint>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "game/online_calls_fixture.h"
#include "online/connections/core/connections_core_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"

namespace {

namespace on = tavo::online;
namespace con = tavo::online::connections;

// The core's master lock object at +56; its first word names the critical section, whose lock
// count (-1 free) is at +16 and owner at +24.
constexpr uint32_t kMasterLock = 56;
constexpr uint32_t kLockCount = 16;
constexpr uint32_t kOwner = 24;

class OnlineMasterLockScopeTest : public OnlineCallsTest {
 protected:
  uint32_t SectionOf(uint32_t core) { return ReadU32(core + kMasterLock); }

  // Whether another thread can enter the section now (it leaves it again at once).
  bool OtherThreadEnters(uint32_t section) {
    std::packaged_task<bool()> task([section] {
      vdk::runtime::GuestThreadScope guest;
      const bool entered = vdk::kernel::TryEnterCriticalSection(section) != 0;
      if (entered) vdk::kernel::LeaveCriticalSection(section);
      return entered;
    });
    std::future<bool> answer = task.get_future();
    std::thread worker(std::move(task));
    worker.join();
    return answer.get();
  }

  bool Free(uint32_t section) {
    return ReadU32(section + kLockCount) == 0xFFFFFFFFu && ReadU32(section + kOwner) == 0;
  }
};

TEST_F(OnlineMasterLockScopeTest, TheLockStaysHeldUntilTheOutermostScopeEnds) {
  const uint32_t section = SectionOf(core_);
  ASSERT_NE(section, 0u);
  ASSERT_TRUE(Free(section));
  {
    const con::MasterLockScope outer;
    EXPECT_EQ(outer.core(), core_);
    {
      const con::MasterLockScope inner;
      EXPECT_EQ(inner.core(), core_);
      { const con::MasterLockScope innermost(core_); }
      EXPECT_FALSE(OtherThreadEnters(section));
    }
    EXPECT_FALSE(Free(section));
    EXPECT_FALSE(OtherThreadEnters(section));
  }
  EXPECT_TRUE(Free(section));
  EXPECT_TRUE(OtherThreadEnters(section));
  // A later outermost scope enters again.
  {
    const con::MasterLockScope again;
    EXPECT_FALSE(OtherThreadEnters(section));
  }
  EXPECT_TRUE(Free(section));
}

TEST_F(OnlineMasterLockScopeTest, ANestedScopeOfAnotherCoreHoldsThatLockForItsOwnExtent) {
  const uint32_t other = on::core_runtime::FrameworkAllocate(
      sizeof(con::FrameworkCore), on::core_runtime::AllocationCategory::kObject);
  con::ConstructFrameworkCore(other, con::kRootMasterLockArgument, 0);
  const uint32_t mine = SectionOf(core_);
  const uint32_t theirs = SectionOf(other);
  ASSERT_NE(theirs, 0u);
  {
    const con::MasterLockScope outer;
    {
      const con::MasterLockScope nested(other);
      EXPECT_FALSE(OtherThreadEnters(theirs));
      { const con::MasterLockScope back(core_); }
      EXPECT_FALSE(OtherThreadEnters(mine));
    }
    EXPECT_TRUE(Free(theirs));
    EXPECT_FALSE(OtherThreadEnters(mine));
  }
  EXPECT_TRUE(Free(mine));
  // A scope of the other core first, then this core's inside it, then the other's again.
  {
    const con::MasterLockScope first(other);
    {
      const con::MasterLockScope second(core_);
      { const con::MasterLockScope third(other); }
      EXPECT_FALSE(OtherThreadEnters(theirs));
    }
    EXPECT_TRUE(Free(mine));
    EXPECT_FALSE(OtherThreadEnters(theirs));
  }
  EXPECT_TRUE(Free(theirs));
}

}  // namespace

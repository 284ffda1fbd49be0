// A call context destroyed while its end steps wait for the outermost master-lock scope: the
// waiting work is taken back (on this thread or another), nothing runs on the destroyed record,
// and the work of the other contexts still runs after the scope, in order.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_calls_fixture.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/shared_objects/jobs/completion_callbacks.h"

namespace {

namespace on = tavo::online;
namespace con = tavo::online::connections;

// Offsets of the call context's record.
constexpr uint32_t kCount = 4;
constexpr uint32_t kState = 12;
// The owner block: two words of its own, then the embedded context.
constexpr uint32_t kOwnerSize = 8 + 72 + 8;
constexpr uint32_t kOwnerContext = 8;
constexpr uint32_t kOwnerTail = 8 + 72;

constexpr uint32_t kUserWord = 0x82760000;
constexpr uint32_t kResult = 0x82760010;

class OnlineCallsReviewDeferredTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    PlantU32(kUserWord, 0x77);
    PlantU32(kResult, 0x00010001);
    PlantU32(kResult + 4, 0);
    PlantU32(kResult + 8, 27);
    RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(0), [this](uint32_t context, uint32_t) {
      ran_.push_back(context);
      if (destroy_when_ != 0 && context == destroy_when_) con::DestroyCallContext(destroyed_);
    });
  }

  // An owner block from the allocator with its own words planted and a context built inside it.
  uint32_t NewOwner() {
    const uint32_t owner =
        on::core_runtime::FrameworkAllocate(kOwnerSize, on::core_runtime::AllocationCategory::kObject);
    PlantU32(owner, 0x0A0A0A0A);
    PlantU32(owner + 4, 0x0B0B0B0B);
    PlantU32(owner + kOwnerTail, 0x0C0C0C0C);
    PlantU32(owner + kOwnerTail + 4, 0x0D0D0D0D);
    con::ConstructCallContext(owner + kOwnerContext);
    return owner;
  }

  void FreeOwner(uint32_t owner) {
    on::core_runtime::FrameworkRelease(owner, on::core_runtime::AllocationCategory::kObject);
  }

  // Begins the call and adds the recording callback.
  void Begin(uint32_t context) {
    ASSERT_TRUE(con::BeginCall(context));
    on::shared_objects::AddCompletionCallback(context, DoubleAddress(0), kUserWord, true);
  }

  std::vector<uint32_t> ran_;
  uint32_t destroy_when_ = 0;  // the callback of this context destroys `destroyed_`
  uint32_t destroyed_ = 0;
};

TEST_F(OnlineCallsReviewDeferredTest, AnEmbeddedContextDestroyedInsideTheScopeGetsNoCallback) {
  const uint32_t owner = NewOwner();
  const uint32_t embedded = owner + kOwnerContext;
  const uint32_t other = NewContext();
  Begin(embedded);
  Begin(other);
  {
    const con::MasterLockScope lock;
    con::MarkCallSucceeded(embedded, kResult);
    con::MarkCallSucceeded(other, kResult);
    EXPECT_EQ(ReadU32(embedded + kCount), 2u);  // the deferral's reference
    con::DestroyCallContext(embedded);
    FreeOwner(owner);  // the owner goes before the scope ends
    EXPECT_TRUE(ran_.empty());
  }
  EXPECT_EQ(ran_, std::vector<uint32_t>{other});
  EXPECT_EQ(ReadU32(other + kState), 2u);
  EXPECT_EQ(ReadU32(other + kCount), 1u);
  con::DestroyCallContext(other);
  on::core_runtime::FrameworkDelete(other);
}

TEST_F(OnlineCallsReviewDeferredTest, TheTakeBackLeavesTheOwnerIntactAndTheOthersInOrder) {
  const uint32_t owner = NewOwner();
  const uint32_t embedded = owner + kOwnerContext;
  const uint32_t first = NewContext();
  const uint32_t last = NewContext();
  Begin(first);
  Begin(embedded);
  Begin(last);
  {
    const con::MasterLockScope outer;
    {
      const con::MasterLockScope inner;
      con::MarkCallSucceeded(first, kResult);
      con::MarkCallFailed(embedded, kResult);
      con::MarkCallSucceeded(last, kResult);
      con::DestroyCallContext(embedded);
    }
    EXPECT_TRUE(ran_.empty());
  }
  EXPECT_EQ(ran_, (std::vector<uint32_t>{first, last}));
  // The destroyed record was not written after its destruction: count 0, the owner's words kept.
  EXPECT_EQ(ReadU32(embedded + kCount), 0u);
  EXPECT_EQ(ReadU32(owner), 0x0A0A0A0Au);
  EXPECT_EQ(ReadU32(owner + 4), 0x0B0B0B0Bu);
  EXPECT_EQ(ReadU32(owner + kOwnerTail), 0x0C0C0C0Cu);
  EXPECT_EQ(ReadU32(owner + kOwnerTail + 4), 0x0D0D0D0Du);
  EXPECT_EQ(ReadU32(first + kCount), 1u);
  EXPECT_EQ(ReadU32(last + kCount), 1u);
  // Nothing is left waiting: a later scope runs nothing.
  { const con::MasterLockScope again; }
  EXPECT_EQ(ran_.size(), 2u);
  EXPECT_EQ(con::TakeBackDeferredWork(first), 0u);
  FreeOwner(owner);
  for (const uint32_t context : {first, last}) {
    con::DestroyCallContext(context);
    on::core_runtime::FrameworkDelete(context);
  }
}

TEST_F(OnlineCallsReviewDeferredTest, AContextDestroyedByAnEarlierCallbackOfTheDrainIsSkipped) {
  const uint32_t owner = NewOwner();
  const uint32_t embedded = owner + kOwnerContext;
  const uint32_t first = NewContext();
  const uint32_t last = NewContext();
  Begin(first);
  Begin(embedded);
  Begin(last);
  destroy_when_ = first;
  destroyed_ = embedded;
  {
    const con::MasterLockScope lock;
    con::MarkCallSucceeded(first, kResult);
    con::MarkCallSucceeded(embedded, kResult);
    con::MarkCallSucceeded(last, kResult);
  }
  EXPECT_EQ(ran_, (std::vector<uint32_t>{first, last}));
  EXPECT_EQ(ReadU32(embedded + kCount), 0u);
  FreeOwner(owner);
  for (const uint32_t context : {first, last}) {
    con::DestroyCallContext(context);
    on::core_runtime::FrameworkDelete(context);
  }
}

TEST_F(OnlineCallsReviewDeferredTest, WorkDeferredOnAnotherThreadIsTakenBackToo) {
  const uint32_t owner = NewOwner();
  const uint32_t embedded = owner + kOwnerContext;
  const uint32_t other = NewContext();
  Begin(embedded);
  Begin(other);
  std::atomic<int> step{0};
  std::thread worker([&] {
    vdk::runtime::GuestThreadScope guest;
    {
      // A scope that takes no lock: the main thread's destruction takes the master lock itself.
      const con::MasterLockScope scope(0u);
      con::MarkCallSucceeded(embedded, kResult);
      con::MarkCallSucceeded(other, kResult);
      step.store(1);
      while (step.load() != 2) std::this_thread::yield();
    }
    step.store(3);
  });
  while (step.load() != 1) std::this_thread::yield();
  EXPECT_EQ(ReadU32(embedded + kCount), 2u);
  con::DestroyCallContext(embedded);
  FreeOwner(owner);
  step.store(2);
  worker.join();
  EXPECT_EQ(step.load(), 3);
  EXPECT_EQ(ran_, std::vector<uint32_t>{other});
  EXPECT_EQ(ReadU32(other + kCount), 1u);
  con::DestroyCallContext(other);
  on::core_runtime::FrameworkDelete(other);
}

}  // namespace

// Suspension: counted and synchronous. Once a suspend returns, the target runs no guest code until
// it is resumed; a thread blocked in a wait counts as suspended at once and does not leave the
// wait while suspended; a thread holding the global critical region or a no-suspend scope is
// stopped only after it leaves it.
#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sched.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/reservation.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/objects.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "kernel_test_support.h"

namespace {

using namespace kernel_test;
using vdk::kernel::KernelThread;

constexpr uint32_t kLockedCountingLoop = kTestEntry;  // the loop, each step inside a section
constexpr uint32_t kYieldingCountingLoop = kTestEntry + 0x10;  // the loop, Sleep(0) after each step
constexpr uint32_t kSuspendRounds = kTestEntry + 0x20;         // r3 = block: the suspender below
constexpr uint32_t kTypedCountingLoop = kTestEntry + 0x30;     // the loop over a typed step
constexpr uint32_t kSection = kScratch + 0x40;                 // a critical section record
constexpr uint32_t kTargetHandle = kScratch;                   // handle word for the suspender
constexpr uint32_t kRoundsDone = kScratch + 4;
constexpr uint32_t kStarted = kScratch + 8;
constexpr int kRounds = 1000;

void CallStep(vdk::PPCContext& ctx, uint8_t* base, uint32_t block, uint32_t from) {
  ctx.r3.u64 = block;
  vdk::ppc::CallIndirect(ctx, base, kCountStep, from + 4);
}

void LockedCountingLoop(vdk::PPCContext& ctx, uint8_t* base) {
  vdk::trace::M2Enter("LockedCountingLoop", &ctx);
  const uint32_t block = ctx.r3.u32;
  while (Word(base, block).load() == 0) {
    ctx.r3.u64 = kSection;
    __imp__RtlEnterCriticalSection(ctx, base);
    CallStep(ctx, base, block, kLockedCountingLoop);
    ctx.r3.u64 = kSection;
    __imp__RtlLeaveCriticalSection(ctx, base);
  }
  ctx.r3.u64 = 0;
}

// A typed function's entry is a safe point as a raw one's is: the loop below stops only there.
inline constexpr vdk::guest::Entry<kTestEntry + 0x40, void(uint32_t block)> kTypedCountStep;

[[gnu::noipa]] void TypedCountStep(uint32_t block) {
  vdk::guest::Enter(kTypedCountStep);
  for (int i = 0; i < 1000; ++i)
    std::atomic_signal_fence(std::memory_order_seq_cst);
  Word(vdk::guest::Base(), block + (kCounter - kBlock)).fetch_add(1);
}

void TypedCountingLoop(vdk::PPCContext& ctx, uint8_t* base) {
  vdk::trace::M2Enter("TypedCountingLoop", &ctx);
  const uint32_t block = ctx.r3.u32;
  while (Word(base, block).load() == 0) {
    TypedCountStep(block);
  }
  ctx.r3.u64 = 0;
}

void YieldingCountingLoop(vdk::PPCContext& ctx, uint8_t* base) {
  vdk::trace::M2Enter("YieldingCountingLoop", &ctx);
  const uint32_t block = ctx.r3.u32;
  while (Word(base, block).load() == 0) {
    CallStep(ctx, base, block, kYieldingCountingLoop);
    ctx.r3.u64 = 0;
    __imp__Sleep(ctx, base);
  }
  ctx.r3.u64 = 0;
}

// The loading-frame pattern: suspend the other thread, look at its counter twice with time in
// between, resume it and let it run again. Exit code: the rounds in which the counter moved while
// the target was suspended.
void SuspendRounds(vdk::PPCContext& ctx, uint8_t* base) {
  vdk::trace::M2Enter("SuspendRounds", &ctx);
  const uint32_t block = ctx.r3.u32;
  const uint32_t target = Word(base, kTargetHandle).load();
  uint32_t moved_while_suspended = 0;
  for (int round = 0; round < kRounds; ++round) {
    ctx.r3.u64 = target;
    __imp__SuspendThread(ctx, base);
    const uint32_t before = Word(base, block + 4).load();
    for (int i = 0; i < 20; ++i)
      sched_yield();
    if (Word(base, block + 4).load() != before) ++moved_while_suspended;
    ctx.r3.u64 = target;
    __imp__ResumeThread(ctx, base);
    // Let the target run a few steps before the next round.
    while (Word(base, block + 4).load() < before + 3) {
      sched_yield();
    }
    Word(base, kRoundsDone).fetch_add(1);
  }
  ctx.r3.u64 = moved_while_suspended;
}

class SuspendTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    RegisterRaw(kLockedCountingLoop, &LockedCountingLoop);
    RegisterRaw(kYieldingCountingLoop, &YieldingCountingLoop);
    RegisterRaw(kSuspendRounds, &SuspendRounds);
    RegisterRaw(kTypedCountingLoop, &TypedCountingLoop);
    vdk::kernel::InitializeCriticalSection(kSection);
  }

  // True when the counter does not move over a stretch of host time.
  bool CounterStaysStill() {
    const uint32_t before = counter();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return counter() == before;
  }
};

class SuspendRoundsTest : public SuspendTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(SuspendRoundsTest, AThousandRoundsNeverLetTheSuspendedThreadRunGuestCode) {
  auto target = Start(GetParam(), kBlock, false);
  ASSERT_TRUE(target);
  const uint32_t handle = vdk::kernel::HandleTable::Get().Insert(target);
  word(kTargetHandle).store(handle);
  auto suspender = Start(kSuspendRounds, kBlock, false);
  ASSERT_TRUE(suspender);

  ASSERT_TRUE(Eventually([&] { return suspender->has_ended(); }, std::chrono::seconds(60)))
      << "rounds done: " << word(kRoundsDone).load();
  EXPECT_EQ(suspender->exit_code(), 0u) << "rounds in which the suspended thread ran guest code";
  EXPECT_EQ(word(kRoundsDone).load(), static_cast<uint32_t>(kRounds));
  EXPECT_EQ(target->suspend_count(), 0);
  EXPECT_TRUE(vdk::kernel::HandleTable::Get().Close(handle));
}

INSTANTIATE_TEST_SUITE_P(Targets, SuspendRoundsTest,
                         ::testing::Values(kCountingLoop, kLockedCountingLoop,
                                           kYieldingCountingLoop, kTypedCountingLoop),
                         [](const ::testing::TestParamInfo<uint32_t>& test_info) {
                           switch (test_info.param) {
                             case kCountingLoop:
                               return std::string("PlainLoop");
                             case kLockedCountingLoop:
                               return std::string("HoldingACriticalSection");
                             case kTypedCountingLoop:
                               return std::string("TypedSteps");
                             default:
                               return std::string("SleepingZeroBetweenSteps");
                           }
                         });

TEST_F(SuspendTest, CountsNestAndTheThreadRunsOnlyWhenTheCountIsBackAtZero) {
  auto target = Start(kCountingLoop, kBlock, false);
  ASSERT_TRUE(target);
  ASSERT_TRUE(Eventually([&] { return counter() > 0; }));

  EXPECT_EQ(target->Suspend(), 0);
  EXPECT_EQ(target->Suspend(), 1);
  EXPECT_TRUE(target->is_stopped());
  EXPECT_EQ(target->Resume(), 2);
  EXPECT_TRUE(CounterStaysStill());
  EXPECT_EQ(target->Resume(), 1);
  const uint32_t after = counter();
  EXPECT_TRUE(Eventually([&] { return counter() > after; }));
  EXPECT_EQ(target->Resume(), 0);  // not suspended: nothing to undo
  EXPECT_EQ(target->suspend_count(), 0);
}

TEST_F(SuspendTest, AThreadCreatedSuspendedRunsNothingUntilResumed) {
  auto target = Start(kCountingLoop, kBlock, true);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->suspend_count(), 1);
  EXPECT_TRUE(CounterStaysStill());
  EXPECT_EQ(counter(), 0u);
  EXPECT_EQ(target->Resume(), 1);
  EXPECT_TRUE(Eventually([&] { return counter() > 0; }));
}

TEST_F(SuspendTest, AThreadBlockedInAWaitIsSuspendedAtOnceAndDoesNotLeaveTheWait) {
  auto event = std::make_shared<vdk::kernel::Event>(vdk::kernel::Event::Reset::kAuto, false);
  RegisterRawDouble(kTestEntry + 0x100, [&](vdk::PPCContext& c, uint8_t* b) {
    Word(b, kStarted).store(1);
    vdk::kernel::WaitForObject(*event, vdk::kernel::kWaitForever);
    CallStep(c, b, kBlock, kTestEntry + 0x100);
    c.r3.u64 = 0;
  });
  auto target = Start(kTestEntry + 0x100, 0, false);
  ASSERT_TRUE(target);
  ASSERT_TRUE(Eventually([&] { return word(kStarted).load() == 1 && target->is_stopped(); }))
      << "never blocked in the wait";

  EXPECT_EQ(target->Suspend(), 0);  // returns although the target never reaches a safe point
  event->Set();
  EXPECT_TRUE(CounterStaysStill());
  EXPECT_EQ(counter(), 0u) << "the thread left its wait while suspended";
  EXPECT_FALSE(event->is_signalled()) << "the wait took the event";
  EXPECT_EQ(target->Resume(), 1);
  EXPECT_TRUE(Eventually([&] { return counter() == 1; }));
}

TEST_F(SuspendTest, AThreadWaitingForACriticalSectionIsSuspendedAtOnceAndKeepsItStopped) {
  vdk::kernel::EnterCriticalSection(kSection);
  auto target = Start(kLockedCountingLoop, kBlock, false);
  ASSERT_TRUE(target);
  // Blocked: the section's lock count shows the owner's entry and one waiter.
  ASSERT_TRUE(Eventually(
      [&] { return vdk::mem::Load32(base(), kSection + 16) == 1 && target->is_stopped(); }));

  EXPECT_EQ(target->Suspend(), 0);
  vdk::kernel::LeaveCriticalSection(kSection);  // hands the section to the suspended waiter
  EXPECT_TRUE(CounterStaysStill());
  EXPECT_EQ(counter(), 0u);
  EXPECT_EQ(vdk::kernel::TryEnterCriticalSection(kSection), 0u);  // the waiter has it
  word(kStop).store(1);  // one step once resumed, then the loop ends
  target->Resume();
  EXPECT_TRUE(Eventually([&] { return counter() > 0; }));
}

TEST_F(SuspendTest, SuspendingTheCallingThreadStopsItBeforeItRunsOn) {
  RegisterRawDouble(kTestEntry + 0x100, [&](vdk::PPCContext& c, uint8_t* b) {
    c.r3.u64 = vdk::kernel::kCurrentThreadHandle;
    __imp__SuspendThread(c, b);
    CallStep(c, b, kBlock, kTestEntry + 0x100);
    c.r3.u64 = 0;
  });
  auto target = Start(kTestEntry + 0x100, 0, false);
  ASSERT_TRUE(target);
  ASSERT_TRUE(Eventually([&] { return target->suspend_count() == 1 && target->is_stopped(); }));
  EXPECT_TRUE(CounterStaysStill());
  EXPECT_EQ(counter(), 0u);
  EXPECT_EQ(target->Resume(), 1);
  EXPECT_TRUE(Eventually([&] { return target->has_ended(); }));
  EXPECT_EQ(counter(), 1u);
}

TEST_F(SuspendTest, TwoThreadsSuspendingEachOtherNeverWaitForEachOtherForever) {
  // Each suspends the other once. Whichever order they meet in, every suspension returns: each
  // thread ends up ended or suspended, none hangs in the middle of its suspend call.
  constexpr uint32_t kHandles = kScratch + 0x20;  // two handle words
  RegisterRawDouble(kTestEntry + 0x100, [&](vdk::PPCContext& c, uint8_t* b) {
    const uint32_t index = c.r3.u32;
    ASSERT_TRUE(Eventually([&] { return Word(b, kHandles + 4 * (1 - index)).load() != 0; }));
    c.r3.u64 = Word(b, kHandles + 4 * (1 - index)).load();
    __imp__SuspendThread(c, b);
    CallStep(c, b, kBlock, kTestEntry + 0x100);
    c.r3.u64 = 0;
  });
  for (int round = 0; round < 50; ++round) {
    word(kHandles).store(0);
    word(kHandles + 4).store(0);
    auto a = Start(kTestEntry + 0x100, 0, true);
    auto b = Start(kTestEntry + 0x100, 1, true);
    ASSERT_TRUE(a && b);
    const uint32_t handle_a = vdk::kernel::HandleTable::Get().Insert(a);
    const uint32_t handle_b = vdk::kernel::HandleTable::Get().Insert(b);
    word(kHandles).store(handle_a);
    word(kHandles + 4).store(handle_b);
    a->Resume();
    b->Resume();
    auto settled = [](const std::shared_ptr<KernelThread>& t) {
      return t->has_ended() || (t->suspend_count() > 0 && t->is_stopped());
    };
    ASSERT_TRUE(Eventually([&] { return settled(a) && settled(b); })) << "round " << round;
    EXPECT_FALSE(a->has_ended() && b->has_ended()) << "someone was suspended";
    while (a->Resume() > 1 || b->Resume() > 1) {
    }
    ASSERT_TRUE(Eventually([&] { return a->has_ended() && b->has_ended(); }));
    vdk::kernel::HandleTable::Get().Close(handle_a);
    vdk::kernel::HandleTable::Get().Close(handle_b);
  }
  EXPECT_EQ(counter(), 100u);
}

// A thread inside the global critical region, or inside a no-suspend scope (a runtime host lock),
// is stopped only at its first safe point after leaving it.
enum class Shelter { kGlobalCriticalRegion, kNoSuspendScope };

class ShelteredSuspendTest : public SuspendTest, public ::testing::WithParamInterface<Shelter> {};

TEST_P(ShelteredSuspendTest, SuspendWaitsUntilTheThreadLeavesAndThenStopsIt) {
  constexpr uint32_t kInside = kScratch + 0x10;
  constexpr uint32_t kLeave = kScratch + 0x14;
  const Shelter shelter = GetParam();
  std::atomic<bool> left{false};
  RegisterRawDouble(kTestEntry + 0x100, [&, shelter](vdk::PPCContext& c, uint8_t* b) {
    {
      std::optional<vdk::kernel::NoSuspendScope> scope;
      if (shelter == Shelter::kNoSuspendScope) {
        scope.emplace();
      } else {
        vdk::ppc::WriteMachineStateDisable(c, 0);
      }
      Word(b, kInside).store(1);
      while (Word(b, kLeave).load() == 0) {
        CallStep(c, b, kBlock, kTestEntry + 0x100);  // guest code at safe points, inside
      }
      if (shelter == Shelter::kGlobalCriticalRegion) vdk::ppc::WriteMachineStateRestore(c, 0x8000);
    }
    left.store(true);
    while (Word(b, kStop).load() == 0) {
      CallStep(c, b, kBlock, kTestEntry + 0x100);
    }
    c.r3.u64 = 0;
  });
  auto target = Start(kTestEntry + 0x100, 0, false);
  ASSERT_TRUE(target);
  ASSERT_TRUE(Eventually([&] { return word(kInside).load() == 1; }));

  std::atomic<bool> returned{false};
  std::thread suspender([&] {
    target->Suspend();
    returned = true;
  });
  const uint32_t before = counter();
  ASSERT_TRUE(Eventually([&] { return counter() > before + 100; }))
      << "the thread was stopped inside";
  EXPECT_FALSE(returned.load());
  word(kLeave).store(1);
  suspender.join();
  EXPECT_TRUE(left.load());
  EXPECT_TRUE(CounterStaysStill());
  target->Resume();
}

INSTANTIATE_TEST_SUITE_P(Shelters, ShelteredSuspendTest,
                         ::testing::Values(Shelter::kGlobalCriticalRegion,
                                           Shelter::kNoSuspendScope),
                         [](const ::testing::TestParamInfo<Shelter>& test_info) {
                           return test_info.param == Shelter::kGlobalCriticalRegion
                                      ? std::string("GlobalCriticalRegion")
                                      : std::string("NoSuspendScope");
                         });

}  // namespace

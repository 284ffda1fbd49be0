// Host threads that call guest code: a GuestThreadScope gives the thread its own context and
// guest stack for its lifetime, reuses a binding the thread already has, and releases what it
// made when it ends.
#include <cstdint>
#include <thread>

#include <vdk/ppc/memory.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread_scope.h>

#include "support/guest_test.h"
#include "support/log_capture.h"

namespace {

using vdk::guest::Call;
using vdk::runtime::GuestThread;
using vdk::runtime::GuestThreadScope;

constexpr uint32_t kCallback = 0x82100000;

// What the guest callback saw of the thread it ran on.
struct Seen {
  const vdk::PPCContext* context = nullptr;
  uint32_t sp = 0;
  uint32_t argument = 0;
};

class GuestThreadScopeTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    RegisterDouble<uint32_t(uint32_t)>(kCallback, [this](uint32_t argument) {
      seen_ = {&vdk::guest::Ctx(), vdk::guest::Ctx().r1.u32, argument};
      return argument + 1;
    });
  }

  bool StackCommitted(uint32_t address) const {
    uint32_t word;
    return vdk::memory::TryReadGuest(base(), address, &word, sizeof(word));
  }

  Seen seen_;
};

TEST_F(GuestThreadScopeTest, AHostThreadRunsGuestCodeOnItsOwnContextAndStack) {
  const vdk::PPCContext* creator = &ctx();
  const uint32_t creator_sp = ctx().r1.u32;
  uint32_t result = 0;
  bool owns = false;
  const vdk::PPCContext* scope_context = nullptr;
  uint32_t low = 0;
  uint32_t high = 0;
  std::thread([&] {
    GuestThreadScope guest;
    ASSERT_TRUE(guest.ok());
    owns = guest.owns();
    scope_context = &guest.thread()->context();
    low = guest.thread()->stack_low();
    high = guest.thread()->stack_high();
    result = Call<uint32_t(uint32_t)>(kCallback, 41);
  }).join();

  EXPECT_TRUE(owns);
  EXPECT_EQ(result, 42u);
  EXPECT_EQ(seen_.argument, 41u);
  EXPECT_EQ(seen_.context, scope_context);
  EXPECT_NE(seen_.context, creator) << "the callback borrowed the creating thread's context";
  EXPECT_GE(seen_.sp, low);
  EXPECT_LT(seen_.sp, high);
  EXPECT_FALSE(creator_sp >= low && creator_sp < high);
  // The creating thread's binding and registers are untouched.
  EXPECT_EQ(GuestThread::Current(), &thread());
  EXPECT_EQ(ctx().r1.u32, creator_sp);
}

TEST_F(GuestThreadScopeTest, TheEndOfTheScopeUnbindsAndReturnsTheStack) {
  uint32_t low = 0;
  bool bound_inside = false;
  bool bound_after = true;
  std::thread([&] {
    {
      GuestThreadScope guest;
      ASSERT_TRUE(guest.ok());
      low = guest.thread()->stack_low();
      bound_inside = vdk::guest::HasCurrentThread();
    }
    bound_after = vdk::guest::HasCurrentThread();
  }).join();
  EXPECT_TRUE(bound_inside);
  EXPECT_FALSE(bound_after);
  EXPECT_FALSE(StackCommitted(low)) << "the stack is still committed";
  // The stack area has it back: the next stack of that size takes the same place.
  auto next = GuestThread::Create(memory(), vdk::runtime::kDefaultStackSize);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->stack_low(), low);
}

TEST_F(GuestThreadScopeTest, AThreadAlreadyBoundKeepsItsOwnBinding) {
  // The fixture bound a guest thread to this host thread: the scope reuses it.
  const uint32_t sp = ctx().r1.u32;
  {
    GuestThreadScope guest;
    ASSERT_TRUE(guest.ok());
    EXPECT_FALSE(guest.owns());
    EXPECT_EQ(guest.thread(), &thread());
    EXPECT_EQ(Call<uint32_t(uint32_t)>(kCallback, 7), 8u);
    EXPECT_EQ(seen_.context, &ctx());
  }
  EXPECT_EQ(GuestThread::Current(), &thread());
  EXPECT_EQ(ctx().r1.u32, sp);
}

TEST_F(GuestThreadScopeTest, NestedScopesOnAHostThreadShareTheOuterOne) {
  std::thread([&] {
    GuestThreadScope outer;
    ASSERT_TRUE(outer.ok());
    {
      GuestThreadScope inner;
      ASSERT_TRUE(inner.ok());
      EXPECT_FALSE(inner.owns());
      EXPECT_EQ(inner.thread(), outer.thread());
    }
    // The inner scope's end released nothing.
    EXPECT_EQ(GuestThread::Current(), outer.thread());
    EXPECT_TRUE(StackCommitted(outer.thread()->stack_low()));
    EXPECT_EQ(Call<uint32_t(uint32_t)>(kCallback, 1), 2u);
  }).join();
}

TEST_F(GuestThreadScopeTest, OneHostThreadCanTakeAFreshScopeAfterAnother) {
  std::thread([&] {
    const vdk::PPCContext* first = nullptr;
    {
      GuestThreadScope guest;
      ASSERT_TRUE(guest.owns());
      Call<uint32_t(uint32_t)>(kCallback, 1);
      first = seen_.context;
    }
    GuestThreadScope again;
    ASSERT_TRUE(again.owns());
    Call<uint32_t(uint32_t)>(kCallback, 2);
    EXPECT_EQ(seen_.context, &again.thread()->context());
    EXPECT_EQ(seen_.argument, 2u);
    EXPECT_NE(first, nullptr);
  }).join();
}

TEST_F(GuestThreadScopeTest, NoRoomForAStackLeavesTheThreadWithoutGuestCode) {
  tavo::test::LogCapture log;
  bool ok = true;
  bool bound = true;
  std::thread([&] {
    GuestThreadScope guest(vdk::runtime::kStackAreaEnd - vdk::runtime::kStackAreaBase);
    ok = guest.ok();
    bound = vdk::guest::HasCurrentThread();
  }).join();
  EXPECT_FALSE(ok);
  EXPECT_FALSE(bound);
  EXPECT_TRUE(log.Contains("the stack area 70000000-7F000000 is full"));
}

}  // namespace

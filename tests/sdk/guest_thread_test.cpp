// Guest threads: their stacks in the stack area, the starting context, and the binding to the
// host thread that runs them.
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "support/guest_test.h"

namespace {

using vdk::runtime::GuestThread;

using GuestThreadTest = GuestTest;

TEST_F(GuestThreadTest, StacksLieInTheStackAreaApartWithGuards) {
  auto a = GuestThread::Create(memory(), 0x8000);
  auto b = GuestThread::Create(memory(), 0x30000);
  ASSERT_TRUE(a && b);
  // The fixture's own thread is included, so three live stacks are checked.
  for (const GuestThread* t : {a.get(), b.get(), &thread()}) {
    EXPECT_GE(t->stack_low(), vdk::runtime::kStackAreaBase);
    EXPECT_LE(t->stack_high(), vdk::runtime::kStackAreaEnd);
    EXPECT_EQ(t->stack_low() % vdk::runtime::kStackGranularity, 0u);
  }
  EXPECT_EQ(a->stack_high() - a->stack_low(), vdk::runtime::kStackGranularity);  // rounded up
  EXPECT_EQ(b->stack_high() - b->stack_low(), 0x30000u);
  // Neither stack reaches into the other's guard.
  const bool a_below = a->stack_high() <= b->stack_low();
  // The test does not assume which stack lies lower. Sorting them first matters because the
  // subtraction below is unsigned and would wrap to a huge, passing value if the order were wrong.
  const GuestThread& lower = a_below ? *a : *b;
  const GuestThread& upper = a_below ? *b : *a;
  EXPECT_GE(upper.stack_low() - lower.stack_high(), vdk::runtime::kStackGuardSize);
}

TEST_F(GuestThreadTest, ContextStartsBelowTheTopWithAnEmptyBackChain) {
  auto t = GuestThread::Create(memory());
  ASSERT_TRUE(t);
  const vdk::PPCContext& c = t->context();
  // One minimum frame stays free above the starting r1.
  EXPECT_EQ(c.r1.u32, t->stack_high() - vdk::guest::kMinFrameSize);
  EXPECT_EQ(c.r1.u32 % 16, 0u);
  // A zero back chain marks the outermost frame, where a walk up the stack ends.
  EXPECT_EQ(ReadU32(c.r1.u32), 0u);
  EXPECT_EQ(c.fpcr, vdk::runtime::kInitialFpcr);
  // The whole stack is usable.
  PlantU32(t->stack_low(), 1);
  // stack_high is exclusive, so the last usable word starts 4 bytes below it.
  PlantU32(t->stack_high() - 4, 2);
}

using GuestThreadDeathTest = GuestTest;

TEST_F(GuestThreadDeathTest, RunningOffTheBottomOfAStackFaults) {
  // The guard below the stack is never committed, so an overflow cannot reach another stack.
  EXPECT_DEATH(PlantU32(thread().stack_low() - 4, 1), "");
}

TEST_F(GuestThreadTest, ReleasedStacksAreReused) {
  uint32_t low;
  {
    // The inner scope destroys the thread before the next Create, and the equal size lets the new
    // stack fit the same place.
    auto t = GuestThread::Create(memory(), 0x20000);
    ASSERT_TRUE(t);
    low = t->stack_low();
  }
  auto again = GuestThread::Create(memory(), 0x20000);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->stack_low(), low);
}

// The request is as large as the whole area, of which the fixture's thread already holds a part.
// Create reports the failure with a null pointer.
TEST_F(GuestThreadTest, AFullStackAreaIsRefused) {
  EXPECT_EQ(
      GuestThread::Create(memory(), vdk::runtime::kStackAreaEnd - vdk::runtime::kStackAreaBase),
      nullptr);
}

TEST_F(GuestThreadTest, BindingIsPerHostThread) {
  EXPECT_EQ(GuestThread::Current(), &thread());
  EXPECT_EQ(&vdk::guest::Ctx(), &ctx());
  EXPECT_EQ(vdk::guest::Base(), base());
  auto other = GuestThread::Create(memory());
  ASSERT_TRUE(other);
  // Starts as non-null, so the nullptr expected later must have been read by the new host thread.
  GuestThread* seen_before = &thread();
  GuestThread* seen_after = nullptr;
  std::thread([&] {
    seen_before = GuestThread::Current();
    // Binds on the new host thread alone; the last check confirms that this thread still has the
    // fixture's binding.
    other->Bind();
    seen_after = GuestThread::Current();
  }).join();
  EXPECT_EQ(seen_before, nullptr);
  EXPECT_EQ(seen_after, other.get());
  EXPECT_EQ(GuestThread::Current(), &thread());
}

TEST_F(GuestThreadTest, DestroyingTheBoundThreadUnbindsIt) {
  auto t = GuestThread::Create(memory());
  ASSERT_TRUE(t);
  // Replaces the fixture's binding on this host thread, so destroying t leaves the thread with
  // none.
  t->Bind();
  t.reset();
  EXPECT_EQ(GuestThread::Current(), nullptr);
  EXPECT_FALSE(vdk::guest::HasCurrentThread());
  // Puts the fixture's binding back, so that the test ends in the state SetUp created.
  thread().Bind();
}

}  // namespace

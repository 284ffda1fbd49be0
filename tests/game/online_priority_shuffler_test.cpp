// The priority shuffler: made once, its fields and running thread, an idle body that waits (not
// spinning) until a registration wakes it, the priority given to a registered thread's priority
// word and its platform thread, and the deletion that joins it.
#include <chrono>
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports_threads.h>

#include "game/online_fixture.h"
#include "online/connections/core/priority_shuffler.h"
#include "online/core_runtime/threads/priority_randomiser.h"

namespace {

namespace conn = tavo::online::connections;
namespace core = tavo::online::core_runtime;

constexpr vdk::own::Block kRun = tavo::online::MethodRun(49, tavo::online::MethodGroup::kTasks);
constexpr uint32_t kServed = 0x82730100;   // a registered thread: cell +12, id +16, priority +20

class OnlinePriorityShufflerTest : public OnlineTest {
 protected:
  void TearDown() override {
    conn::DeletePriorityShuffler();
    OnlineTest::TearDown();
  }
  // Waits, bounded, until `done` holds; whether it did.
  template <typename Done>
  static bool WaitFor(Done done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::yield();
    }
    return true;
  }
};

TEST_F(OnlinePriorityShufflerTest, TheShufflerIsMadeOnceAndRunsItsBody) {
  EXPECT_EQ(core::PriorityRandomiserInstance(), 0u);
  conn::GetPriorityShuffler();
  const uint32_t s = core::PriorityRandomiserInstance();
  ASSERT_NE(s, 0u);
  EXPECT_EQ(ReadU32(s), conn::PriorityShufflerTable());
  EXPECT_EQ(ReadString(ReadU32(s + 4)), "framework priority shuffler");
  EXPECT_NE(ReadU32(ReadU32(s + 12)), 0xFFFFFFFFu);  // its thread's handle
  EXPECT_EQ(ReadU8(s + 26), 1u);                     // Run entered
  EXPECT_EQ(ReadU32(s + 28), conn::kShuffleThreadPrioritiesEntry.kAddress);
  EXPECT_EQ(ReadU32(s + 32), s);  // its argument: itself
  EXPECT_EQ(ReadU32(s + 36), 0u);
  EXPECT_EQ(ReadU8(s + 40), 1u);
  EXPECT_EQ(ReadU32(s + 44), 0u);     // no thread registered
  EXPECT_EQ(ReadU8(s + 1092), 0u);    // not asked to stop
  EXPECT_NE(ReadU32(s + 1072), 0u);   // its lock
  conn::GetPriorityShuffler();
  EXPECT_EQ(core::PriorityRandomiserInstance(), s);  // nothing new

  conn::DeletePriorityShuffler();
  EXPECT_EQ(core::PriorityRandomiserInstance(), 0u);
  conn::DeletePriorityShuffler();  // none: only the pointer, already clear
  EXPECT_EQ(core::PriorityRandomiserInstance(), 0u);
}

TEST_F(OnlinePriorityShufflerTest, AnIdleShufflerWaitsUntilARegistrationWakesIt) {
  conn::GetPriorityShuffler();
  const uint32_t s = core::PriorityRandomiserInstance();
  ASSERT_NE(s, 0u);
  // With no thread registered the body waits instead of taking its lock again at once.
  ASSERT_TRUE(WaitFor([] { return core::PriorityRandomiserIdleWaits() >= 1; }));

  // A thread served with the shuffler's own platform thread (a real handle).
  PlantU32(kServed + 12, ReadU32(s + 12));
  PlantU32(kServed + 16, 0x2000);
  PlantU32(kServed + 20, 7);
  PlantU32(kServed + 24, 0xA5A5A5A5);
  core::PriorityRandomiserRegister(kServed);
  EXPECT_EQ(ReadU32(s + 44), 1u);
  ASSERT_TRUE(WaitFor([this] { return ReadU32(kServed + 20) != 7; }));
  core::PriorityRandomiserUnregister(kServed);
  const uint32_t priority = ReadU32(kServed + 20);
  EXPECT_TRUE(priority == 0 || priority == 1) << priority;
  EXPECT_EQ(ReadU32(kServed + 24), 0xA5A5A5A5u);  // its progress bytes untouched
  const int32_t given = vdk::kernel::GetThreadPriority(ReadU32(ReadU32(s + 12)));
  EXPECT_TRUE(given == 0 || given == 1) << given;
}

}  // namespace

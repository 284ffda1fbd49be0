// The thread priority randomiser: registration rules (no instance, its own thread, a full list,
// duplicates), removal, and passes of its body on a thread of its own.
#include <chrono>
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_fixture.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/threads/priority_randomiser.h"

namespace {

namespace core = tavo::online::core_runtime;

constexpr uint32_t kRandomiser = 0x82600000;  // 1096 bytes
constexpr uint32_t kCount = kRandomiser + 44;
constexpr uint32_t kThreads = kRandomiser + 48;
constexpr uint32_t kStop = kRandomiser + 1092;
constexpr uint32_t kOwnId = 0x1000;
// Framework threads (the thread objects' base): handle cell at +12, thread id at +16, priority at
// +20, progress bytes from +24.
constexpr uint32_t kFirstThread = 0x82601000;
constexpr uint32_t kThreadSize = 0x40;

uint32_t ThreadAt(uint32_t i) {
  return kFirstThread + i * kThreadSize;
}

class PriorityRandomiserTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantU32(kRandomiser + 16, kOwnId);
    core::CriticalSectionObjectInit(kRandomiser + 1072, 0x40000000);
    for (uint32_t i = 0; i < 260; ++i) {
      PlantU32(ThreadAt(i) + 12, 0);           // no handle cell
      PlantU32(ThreadAt(i) + 16, 0x2000 + i);  // thread id
      PlantU32(ThreadAt(i) + 20, 7);           // priority: not yet given
      PlantU32(ThreadAt(i) + 24, 0xA5A5A5A5);  // progress bytes
    }
  }
  void TearDown() override {
    core::CriticalSectionRelease(kRandomiser + 1072);
    OnlineTest::TearDown();
  }

  // Runs the body on a guest thread until `done` holds, then stops it. The limit only keeps a
  // broken body from hanging the program: a loaded machine may take long to schedule a pass.
  template <typename Done>
  void RunUntil(Done done) {
    std::thread body([] {
      vdk::runtime::GuestThreadScope guest;
      ASSERT_TRUE(guest.ok());
      core::PriorityRandomiserRun(kRandomiser);
    });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    PlantU8(kStop, 1);
    body.join();
  }
};

TEST_F(PriorityRandomiserTest, RegistrationNeedsAnInstanceAndSkipsTheRandomisersOwnThread) {
  core::PriorityRandomiserRegister(ThreadAt(0));
  EXPECT_EQ(ReadU32(kCount), 0u);

  core::SetPriorityRandomiserInstance(kRandomiser);
  PlantU32(ThreadAt(1) + 16, kOwnId);
  core::PriorityRandomiserRegister(ThreadAt(1));
  EXPECT_EQ(ReadU32(kCount), 0u);
  core::PriorityRandomiserRegister(ThreadAt(0));
  core::PriorityRandomiserRegister(ThreadAt(0));  // twice: listed twice
  EXPECT_EQ(ReadU32(kCount), 2u);
  EXPECT_EQ(ReadU32(kThreads), ThreadAt(0));
  EXPECT_EQ(ReadU32(kThreads + 4), ThreadAt(0));
}

TEST_F(PriorityRandomiserTest, TheListHoldsTwoHundredFiftySixThreads) {
  core::SetPriorityRandomiserInstance(kRandomiser);
  for (const bool locking : {true, false}) {
    SCOPED_TRACE(locking);
    if (!locking) core::DisableFrameworkLocking();
    PlantU32(kCount, 0);
    for (uint32_t i = 0; i < 257; ++i)
      core::PriorityRandomiserRegister(ThreadAt(i));
    EXPECT_EQ(ReadU32(kCount), 256u);
    EXPECT_EQ(ReadU32(kThreads + 255 * 4), ThreadAt(255));
    PlantU32(kCount, 0xFFFFFFFF);  // a damaged count takes nothing more either
    core::PriorityRandomiserRegister(ThreadAt(258));
    EXPECT_EQ(ReadU32(kCount), 0xFFFFFFFFu);
  }
}

TEST_F(PriorityRandomiserTest, UnregisterMovesTheLaterThreadsDown) {
  core::SetPriorityRandomiserInstance(kRandomiser);
  for (uint32_t i : {0u, 1u, 2u, 1u})
    core::PriorityRandomiserRegister(ThreadAt(i));
  core::PriorityRandomiserUnregister(ThreadAt(1));
  EXPECT_EQ(ReadU32(kCount), 3u);
  EXPECT_EQ(ReadU32(kThreads), ThreadAt(0));
  EXPECT_EQ(ReadU32(kThreads + 4), ThreadAt(2));
  EXPECT_EQ(ReadU32(kThreads + 8), ThreadAt(1));
  core::PriorityRandomiserUnregister(ThreadAt(9));
  EXPECT_EQ(ReadU32(kCount), 3u);
}

TEST_F(PriorityRandomiserTest, APassGivesARegisteredThreadARandomPriority) {
  core::SetPriorityRandomiserInstance(kRandomiser);
  core::PriorityRandomiserRegister(ThreadAt(0));
  // Passes go on until the stop byte is seen, so more than one may have run by then: the
  // registered thread holds the normal (0) or the raised (1) priority, the other one is
  // untouched.
  RunUntil([this] { return ReadU32(ThreadAt(0) + 20) != 7; });
  const uint32_t priority = ReadU32(ThreadAt(0) + 20);
  EXPECT_TRUE(priority == 0 || priority == 1) << priority;
  EXPECT_EQ(ReadU32(ThreadAt(0) + 24), 0xA5A5A5A5u);  // the progress bytes untouched
  EXPECT_EQ(ReadU32(ThreadAt(1) + 20), 7u);
}

TEST_F(PriorityRandomiserTest, WithoutThreadsTheBodyOnlyWatchesTheStopByte) {
  core::SetPriorityRandomiserInstance(kRandomiser);
  bool waited = false;
  RunUntil([&waited] {
    const bool done = waited;
    waited = true;
    return done;
  });
  EXPECT_EQ(ReadU32(kCount), 0u);
}

}  // namespace

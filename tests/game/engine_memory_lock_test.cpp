// The engine memory lock's set-up on first use: exactly once, also when two guest threads lock
// for the first time together (the sound engine may allocate before InitEngineMemory).
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include <vdk/trace.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "engine_memory_fixture.h"

namespace tavo::engine::memory::test {
namespace {

// Threads counted in on the engine memory lock beyond its owner (the section's lock count).
int32_t Waiters() {
  auto& word = *reinterpret_cast<uint32_t*>(
      &vdk::guest::At<vdk::kernel::CriticalSectionRecord>(kEngineLock).lock_count);
  return static_cast<int32_t>(vdk::mem::ByteSwap(std::atomic_ref<uint32_t>(word).load()));
}

// The schedule that makes the first set-up's window as wide as it can be, installed as the trace
// probe (which runs at the entry of every guest function while installed). The first thread to
// initialise the section waits there until the other thread has begun to set the lock up as
// well, and then a little longer in case it initialises the section too; a second thread that
// initialises the section (the fault) waits until the first is inside the lock.
struct SetUpSchedule {
  std::atomic<int> lock_set_ups{0};     // entries of the lock's set-up
  std::atomic<int> section_set_ups{0};  // entries of the section's initialisation
  std::atomic<bool> first_inside{false};
  std::atomic<bool> stuck{false};
};
std::atomic<SetUpSchedule*> g_schedule{nullptr};

void HoldSetUps(const char* name, vdk::PPCContext*) {
  SetUpSchedule* schedule = g_schedule.load();
  if (schedule == nullptr) return;
  if (std::strcmp(name, "InitEngineMemoryLock") == 0) {
    ++schedule->lock_set_ups;
    return;
  }
  if (std::strcmp(name, "SetUpEngineMemoryLockSection") != 0) return;
  bool waited = true;
  if (++schedule->section_set_ups == 1) {
    waited = WaitUntil([&] { return schedule->lock_set_ups.load() >= 2; });
    // The other thread either initialises the section too in a moment, or waits for this one.
    WaitUntil([&] { return schedule->section_set_ups.load() >= 2; }, std::chrono::milliseconds(2));
  } else {
    waited = WaitUntil([&] { return schedule->first_inside.load(); });
  }
  if (!waited) schedule->stuck = true;
}

class ProbeScope {
 public:
  explicit ProbeScope(SetUpSchedule* schedule) {
    g_schedule = schedule;
    vdk::trace::SetProbeHook(&HoldSetUps);
  }
  ~ProbeScope() {
    vdk::trace::SetProbeHook(nullptr);
    g_schedule = nullptr;
  }
  ProbeScope(const ProbeScope&) = delete;
  ProbeScope& operator=(const ProbeScope&) = delete;
};

class EngineLockTest : public EngineMemoryTest {
 protected:
  struct Round {
    bool overlapped = false;  // both threads were inside the lock at once
    bool stuck = false;
  };

  // Both threads lock for the first time together. Each holds the lock until the other is
  // inside too (the fault), is counted in on it, or is done with it.
  Round RunRound(SetUpSchedule* schedule) {
    *kEngineLockReady = 0;  // the lock is set up again on its next use
    std::memset(&vdk::guest::At<vdk::kernel::CriticalSectionRecord>(kEngineLock), 0xEE,
                sizeof(vdk::kernel::CriticalSectionRecord));
    std::atomic<bool> go{false};
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> stuck{false};
    std::atomic<bool> done[2] = {false, false};
    auto worker = [&](int me) {
      workers_[me]->Bind();
      if (!WaitUntil([&] { return go.load(); })) stuck = true;
      LockEngineMemory();
      if (++inside == 2) overlapped = true;
      if (schedule != nullptr) schedule->first_inside = true;
      const bool held =
          WaitUntil([&] { return inside.load() == 2 || Waiters() > 0 || done[1 - me].load(); });
      if (!held) stuck = true;
      --inside;
      UnlockEngineMemory();
      done[me] = true;
      vdk::runtime::GuestThread::Unbind();
    };
    std::thread a(worker, 0);
    std::thread b(worker, 1);
    go = true;
    a.join();
    b.join();
    return {overlapped.load(), stuck.load() || (schedule != nullptr && schedule->stuck.load())};
  }

  void SetUp() override {
    EngineMemoryTest::SetUp();
    for (auto& worker : workers_) {
      worker = vdk::runtime::GuestThread::Create(memory());
      ASSERT_NE(worker, nullptr);
    }
  }

  std::unique_ptr<vdk::runtime::GuestThread> workers_[2];
};

TEST_F(EngineLockTest, FirstUseSetsTheLockUp) {
  *kEngineLockReady = 0;
  LockEngineMemory();
  EXPECT_EQ(*kEngineLockReady, 1);
  const auto& lock = vdk::guest::At<vdk::kernel::CriticalSectionRecord>(kEngineLock);
  EXPECT_EQ(lock.type, vdk::kernel::kCriticalSectionType);
  EXPECT_EQ(lock.lock_count, 0);  // held once
  UnlockEngineMemory();
  EXPECT_EQ(lock.lock_count, -1);
}

TEST_F(EngineLockTest, TwoThreadsLockingFirstTogetherSetItUpOnce) {
  // With the schedule, a second set-up would come while the first thread holds the lock.
  for (int round = 0; round < 50; ++round) {
    SetUpSchedule schedule;
    const ProbeScope probe(&schedule);
    const Round result = RunRound(&schedule);
    ASSERT_FALSE(result.stuck) << "round " << round;
    ASSERT_FALSE(result.overlapped) << "both threads were inside the lock in round " << round;
    EXPECT_EQ(*kEngineLockReady, 1);
  }
  // Unscheduled: the threads race as they come.
  for (int round = 0; round < 500; ++round) {
    const Round result = RunRound(nullptr);
    ASSERT_FALSE(result.stuck) << "round " << round;
    ASSERT_FALSE(result.overlapped) << "both threads were inside the lock in round " << round;
  }
  EXPECT_EQ(vdk::guest::At<vdk::kernel::CriticalSectionRecord>(kEngineLock).lock_count, -1);
}

}  // namespace
}  // namespace tavo::engine::memory::test

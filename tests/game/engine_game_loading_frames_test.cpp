// The loading-frame thread and its flags: the one-line entries on planted bytes, the main
// thread's suspension that never nests, and the whole hand-over between two real guest threads
// during a level load, with counting doubles of the frame step and the services it calls.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/objects_critical_section.h>
#include <vdkruntime/kernel/threads.h>

#include "engine/game/game_api.h"
#include "frontend/menus/menus_api.h"
#include "engine/game/loading_frames_internal.h"
#include "engine/memory/memory_api.h"
#include "motion/camera/records/records_api.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;
namespace memory = tavo::engine::memory;
namespace kernel = vdk::kernel;

constexpr uint32_t kLoadLock = 0x82BFE040;
constexpr uint32_t kThreadId = 0x82BFE05C;
constexpr uint32_t kThreadHandle = 0x82BFE060;
constexpr uint32_t kSavedSecond = 0x82BFE068;
constexpr uint32_t kSavedFirst = 0x82BFE069;
constexpr uint32_t kIdleWord = 0x82836F40;
constexpr uint32_t kMainSuspended = 0x82875E14;
constexpr uint32_t kLoadingScreen = 0x82875E09;
constexpr uint32_t kLoading = 0x82875E0A;
constexpr uint32_t kFramesActive = 0x82875E0B;
constexpr uint32_t kTransition = 0x82875E0C;
constexpr uint32_t kLevelLoadMark = 0x82875E0D;
constexpr uint32_t kLoadingMark = 0x82875E0E;
constexpr uint32_t kPendingSave = 0x82875E18;
constexpr uint32_t kHeapLock = 0x82C696E0;
constexpr uint32_t kPlayerRecords = 0x82C06220 + 0x600;
constexpr uint32_t kFocusRecord = 0x40001000;  // a player record: pending, current, next
constexpr uint32_t kFocusNode = 0x40002000;

constexpr auto kBound = std::chrono::seconds(30);
// A guest entry the tests give a thread body of their own (the frame step's address).
constexpr uint32_t kThreadEntry = 0x820FF708;

std::shared_ptr<kernel::KernelThread> ThreadOf(uint32_t handle) {
  return kernel::HandleTable::Get().Lookup<kernel::KernelThread>(handle);
}

class EngineLoadingFlagsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
};

TEST_F(EngineLoadingFlagsTest, EntriesStoreAndAnswerTheirBytes) {
  game::kSetLoadingFlag(0x101);
  EXPECT_EQ(ReadU8(kLoading), 1);
  EXPECT_EQ(game::kIsLoading(), 1);
  game::kSetLoadingFlag(0x100);
  EXPECT_EQ(ReadU8(kLoading), 0);
  EXPECT_EQ(game::kIsLoading(), 0);

  PlantU8(kFramesActive, 1);
  EXPECT_EQ(game::kAreLoadingFramesActive(), 1);
  PlantU8(kLevelLoadMark, 1);
  EXPECT_EQ(game::kGetLevelLoadMark(), 1);
  PlantU8(kTransition, 1);
  EXPECT_EQ(game::kIsLevelTransitionActive(), 1);

  PlantU8(kLoadingMark, 0);
  game::kMarkLoadingFrames();
  EXPECT_EQ(ReadU8(kLoadingMark), 1);
  // Neighbours untouched.
  EXPECT_EQ(ReadU8(kLevelLoadMark), 1);
  EXPECT_EQ(ReadU8(0x82875E0F), 0);
}

TEST_F(EngineLoadingFlagsTest, BeginSetsTheFlagsClearsTheMarkAndResumesTheThread) {
  RegisterDouble<uint32_t(uint32_t)>(kThreadEntry, [](uint32_t) -> uint32_t { return 0; });
  const uint32_t worker = kernel::CreateThread(0, 0, kThreadEntry, 0, kernel::kCreateSuspended,
                                               vdk::GuestPtr<vdk::be_u32>(0));
  ASSERT_NE(worker, 0u);
  PlantU32(kThreadHandle, worker);
  PlantU8(kLoadingMark, 1);

  game::kBeginLoadingFrames();

  EXPECT_EQ(ReadU8(kTransition), 1);
  EXPECT_EQ(ReadU8(kLoadingScreen), 1);
  EXPECT_EQ(ReadU8(kLoading), 1);
  EXPECT_EQ(ReadU8(kLoadingMark), 0);
  EXPECT_EQ(ReadU8(kFramesActive), 1);
  const auto thread = ThreadOf(worker);
  EXPECT_EQ(thread->suspend_count(), 0);
  thread->JoinHost();
  EXPECT_EQ(thread->exit_code(), 0u);
  kernel::CloseHandle(worker);
}

TEST_F(EngineLoadingFlagsTest, MainThreadSuspensionsNeverNest) {
  RegisterDouble<uint32_t(uint32_t)>(kThreadEntry, [](uint32_t) -> uint32_t { return 0; });
  uint32_t main = 0;
  RegisterDouble(game::kGetMainThreadHandle, [&] { return main; });
  // A thread that has not started counts as stopped: suspending it does not wait.
  main = kernel::CreateThread(0, 0, kThreadEntry, 0, kernel::kCreateSuspended,
                              vdk::GuestPtr<vdk::be_u32>(0));
  ASSERT_NE(main, 0u);
  const auto thread = ThreadOf(main);

  game::kResumeMainThread();  // no suspension of ours: nothing
  EXPECT_EQ(thread->suspend_count(), 1);
  game::kSuspendMainThread();
  game::kSuspendMainThread();
  EXPECT_EQ(thread->suspend_count(), 2);
  EXPECT_EQ(ReadU32(kMainSuspended), 1u);
  game::kResumeMainThread();
  game::kResumeMainThread();
  EXPECT_EQ(thread->suspend_count(), 1);
  EXPECT_EQ(ReadU32(kMainSuspended), 0u);

  kernel::ResumeThread(main);
  thread->JoinHost();
  kernel::CloseHandle(main);
}

// What the loading-frame thread did, recorded by the doubles and the sleep. Counters the main
// thread polls are atomics; the logs are read once the thread is suspended again.
struct LoadingLog {
  std::mutex mutex;
  std::vector<std::string> events;  // "frame", "sleep 3", "save NAME", ...
  std::atomic<int> frames{0};
  std::atomic<int> frames_with_main_running{0};
  std::atomic<int> lock_order_faults{0};
  std::atomic<bool> quit{false};
  std::atomic<uint32_t> loading_thread_id{0};
  int frames_after_loading = 0;  // frames the loading-frame thread ran with the loading flag clear
  void Add(std::string event) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(event));
  }
};
LoadingLog* g_log = nullptr;

void RecordingSleep(uint32_t milliseconds) {
  if (g_log->quit.load() && kernel::CurrentThreadId() == g_log->loading_thread_id.load()) {
    kernel::ExitCurrentThread(0);
  }
  if (kernel::CurrentThreadId() == g_log->loading_thread_id.load()) {
    g_log->Add("sleep " + std::to_string(milliseconds));
  }
  kernel::Sleep(0);
}

class EngineLoadingThreadTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    g_log = &log_;
    game::SetEngineThreadSleep(&RecordingSleep);
    kernel::InitializeCriticalSection(kHeapLock);
    main_ = kernel::HandleTable::Get().Duplicate(kernel::kCurrentThreadHandle);
    ASSERT_NE(main_, 0u);
    main_thread_ = ThreadOf(main_);
    PlantU32(kPlayerRecords, kFocusRecord);
    Commit(0x40000000, 0x10000);
    PlantU32(kFocusRecord + 4, kFocusNode);

    // The entries of this subsystem, then the doubles over them.
    InstallRegisteredFunctions();
    RegisterDouble(game::kGetMainThreadHandle, [this] { return main_; });
    RegisterDouble(memory::kLockEngineMemory, [this] {
      // The load lock is held, the heap lock not yet.
      if (ReadU32(kLoadLock + 24) != log_.loading_thread_id.load()) ++log_.lock_order_faults;
      if (ReadU32(kHeapLock + 24) != 0) ++log_.lock_order_faults;
      log_.Add("lock memory");
    });
    RegisterDouble(memory::kUnlockEngineMemory, [this] { log_.Add("unlock memory"); });
    RegisterDouble(memory::kGetFirstChannel, []() -> uint8_t { return 3; });
    RegisterDouble(memory::kGetSecondChannel, []() -> uint8_t { return 5; });
    RegisterDouble(memory::kSetFirstChannel,
                   [this](uint8_t c) { log_.Add("first " + std::to_string(c)); });
    RegisterDouble(memory::kSetSecondChannel,
                   [this](uint8_t c) { log_.Add("second " + std::to_string(c)); });
    RegisterDouble(tavo::motion::camera::kSnapCameraToObject,
                   [this](uint32_t node) { log_.Add("snap " + std::to_string(node)); });
    RegisterDouble(game::kRunFrameStep, [this] {
      const bool main_stopped = main_thread_->is_stopped() && main_thread_->suspend_count() > 0;
      if (!main_stopped) ++log_.frames_with_main_running;
      // The frame runs with the channels of the frame saved and the main thread marked suspended.
      if (ReadU8(kSavedFirst) != 3 || ReadU8(kSavedSecond) != 5) ++log_.lock_order_faults;
      if (ReadU32(kMainSuspended) != 1) ++log_.lock_order_faults;
      ++log_.frames;
      log_.Add("frame loading=" + std::to_string(ReadU8(kLoading)));
      // The second frame after loading ends the loading screen, as its script would.
      if (ReadU8(kLoading) == 0 && ++log_.frames_after_loading == 2) game::kEndLoadingScreen();
    });
    RegisterDouble(tavo::frontend::menus::kSaveGameToStorage,
                   [this](uint32_t name, uint32_t zero) -> uint8_t {
                     const bool main_stopped =
                         main_thread_->is_stopped() && main_thread_->suspend_count() > 0;
                     log_.Add("save " + ReadString(name, 256) + " " + std::to_string(zero) +
                              (main_stopped ? " main stopped" : " main running"));
                     return 1;
                   });

    game::kCreateLoadingFrameThread();
    handle_ = ReadU32(kThreadHandle);
    ASSERT_NE(handle_, 0u);
    thread_ = ThreadOf(handle_);
    log_.loading_thread_id = ReadU32(kThreadId);
    EXPECT_EQ(thread_->id(), ReadU32(kThreadId));
  }

  void TearDown() override {
    if (thread_) {
      // The thread leaves at its next idle sleep.
      log_.quit = true;
      PlantU8(kLoadingScreen, 0);
      PlantU8(kLoading, 0);
      while (thread_->suspend_count() > 0)
        kernel::ResumeThread(handle_);
      kernel::WaitForSingleObject(handle_, 30000);
      EXPECT_TRUE(thread_->has_ended());
      thread_->JoinHost();
      kernel::CloseHandle(handle_);
    }
    if (main_ != 0) kernel::CloseHandle(main_);
    game::SetEngineThreadSleep(nullptr);
    g_log = nullptr;
    GuestTest::TearDown();
  }

  // Sleeps 0 ms (a safe point where the loading-frame thread may stop this thread) until done
  // holds; false when the bound runs out.
  template <typename Done>
  bool MainWaits(Done done) {
    const auto end = std::chrono::steady_clock::now() + kBound;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      kernel::Sleep(0);
    }
    return true;
  }

  std::vector<std::string> Events() {
    std::lock_guard lock(log_.mutex);
    return log_.events;
  }

  LoadingLog log_;
  uint32_t main_ = 0;
  uint32_t handle_ = 0;
  std::shared_ptr<kernel::KernelThread> main_thread_;
  std::shared_ptr<kernel::KernelThread> thread_;
};

TEST_F(EngineLoadingThreadTest, IsCreatedSuspendedWithTheLoadLockReady) {
  EXPECT_EQ(thread_->suspend_count(), 1);
  EXPECT_EQ(log_.frames.load(), 0);
  EXPECT_EQ(ReadU8(kLoadLock), kernel::kCriticalSectionType);
  EXPECT_EQ(ReadU32(kLoadLock + 16), 0xFFFFFFFFu);  // free
  game::kEnterLoadLock();
  EXPECT_EQ(ReadU32(kLoadLock + 24), kernel::CurrentThreadId());
  game::kLeaveLoadLock();
  EXPECT_EQ(ReadU32(kLoadLock + 16), 0xFFFFFFFFu);
}

TEST_F(EngineLoadingThreadTest, RunsFramesOnlyWhileTheMainThreadIsSuspendedThroughALevelLoad) {
  PlantString(kPendingSave, "SLOT1");

  // 1. Loading: a frame, the main thread resumed, a 3 ms sleep, again.
  game::kBeginLoadingFrames();
  ASSERT_TRUE(MainWaits([&] { return log_.frames.load() >= 3; }));
  EXPECT_EQ(ReadU8(kPendingSave), 'S');  // not written while loading

  // 2. Loading done: the next frame keeps the main thread stopped; frames run back to back and
  // the save is written after the first of them. The second such frame's script ends the screen.
  game::kSetLoadingFlag(0);
  ASSERT_TRUE(MainWaits([&] { return ReadU8(kLoadingScreen) == 0; }));

  // 3. The thread has gone idle and given the main thread back; 4. the transition is committed.
  game::kEndLoadingFrames();
  EXPECT_EQ(ReadU32(kIdleWord), 1u);
  EXPECT_EQ(ReadU8(kFramesActive), 0);
  EXPECT_EQ(thread_->suspend_count(), 1);
  EXPECT_EQ(ReadU32(kMainSuspended), 0u);
  EXPECT_EQ(main_thread_->suspend_count(), 0);
  const int frames = log_.frames.load();

  EXPECT_EQ(log_.frames_with_main_running.load(), 0);
  EXPECT_EQ(log_.lock_order_faults.load(), 0);
  EXPECT_EQ(ReadU8(kPendingSave), 0);
  EXPECT_EQ(ReadU8(kTransition), 1);  // cleared only by the commit

  // The thread's own record of the load.
  const std::vector<std::string> events = Events();
  int saves = 0;
  int frames_seen = 0;
  bool loading_over = false;
  for (size_t i = 0; i < events.size(); ++i) {
    const std::string& e = events[i];
    if (e.rfind("frame", 0) == 0) {
      ++frames_seen;
      ASSERT_GE(i, 3u);
      EXPECT_EQ(events[i - 3], "lock memory");
      EXPECT_EQ(events[i - 2], "unlock memory");
      EXPECT_EQ(events[i - 1], "snap " + std::to_string(kFocusNode));
      ASSERT_LT(i + 3, events.size());
      EXPECT_EQ(events[i + 1], "first 3");
      EXPECT_EQ(events[i + 2], "second 5");
      EXPECT_EQ(events[i + 3], "sleep 0");  // leaving the load lock
      if (e == "frame loading=1") {
        EXPECT_FALSE(loading_over);
        ASSERT_LT(i + 4, events.size());
        EXPECT_EQ(events[i + 4], "sleep 3");
      } else {
        loading_over = true;
        if (i + 4 < events.size()) {
          EXPECT_NE(events[i + 4], "sleep 3");
        }
      }
    }
    if (e.rfind("save", 0) == 0) {
      ++saves;
      EXPECT_EQ(e, "save SLOT1 0 main stopped");
      EXPECT_EQ(events[i - 1], "sleep 0");
      EXPECT_EQ(events[i - 4], "frame loading=0") << "written after the first frame past loading";
    }
  }
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(frames_seen, frames);
  EXPECT_TRUE(loading_over);
  EXPECT_EQ(events.back(), "sleep 0");  // idle, spinning on 0 ms sleeps
}

TEST_F(EngineLoadingThreadTest, WithoutAFocusRecordTheFramesSnapNoCamera) {
  PlantU32(kPlayerRecords, 0);
  game::kBeginLoadingFrames();
  ASSERT_TRUE(MainWaits([&] { return log_.frames.load() >= 1; }));
  game::kSetLoadingFlag(0);
  ASSERT_TRUE(MainWaits([&] { return ReadU8(kLoadingScreen) == 0; }));
  game::kEndLoadingFrames();
  int snaps = 0;
  for (const std::string& e : Events())
    snaps += e.rfind("snap", 0) == 0 ? 1 : 0;
  EXPECT_EQ(snaps, 0);
  EXPECT_GE(log_.frames.load(), 3);
  EXPECT_EQ(log_.frames_with_main_running.load(), 0);
}

TEST_F(EngineLoadingThreadTest, WithNoFramesWantedTheThreadOnlyGoesIdle) {
  PlantU8(kLoadingScreen, 0);
  PlantU8(kLoading, 0);
  PlantU8(kFramesActive, 1);
  PlantU32(kIdleWord, 0);
  game::kResumeLoadingFrameThread();
  game::kEndLoadingFrames();
  EXPECT_EQ(ReadU32(kIdleWord), 1u);
  EXPECT_EQ(ReadU8(kFramesActive), 0);
  EXPECT_EQ(thread_->suspend_count(), 1);
  EXPECT_EQ(log_.frames.load(), 0);
  EXPECT_EQ(main_thread_->suspend_count(), 0);
}

}  // namespace

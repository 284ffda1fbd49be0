// The background render thread driven through its mailbox on a fake 33 ms clock: the thread's
// tick sleeps wait until the test (or a sender waiting for its command to be taken) lets a tick
// go, and the fake millisecond count advances 33 ms a tick.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include <vdk/guest/atomic.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/kernel/exports_threads.h>

#include "engine/game/game_api.h"
#include "frontend/movie/movie_api.h"
#include "render/core/core_api.h"
#include "render/core/frame/frame_internal.h"
#include "render_core_frame_fixture.h"
#include "runtime/graphics_fixture.h"

namespace {

using namespace frame_test;
namespace core = tavo::render::core;
namespace g = vdk::graphics;

constexpr auto kBound = std::chrono::seconds(30);
constexpr uint32_t kLoadingRect = 0x82B88050 + 144;  // the loading screen's picture rectangle

// Ticks of the background render thread, let go one at a time.
class TickClock {
 public:
  // The thread's 33 ms sleep: parked until its tick is let go.
  void TickSleep() {
    std::unique_lock lock(mutex_);
    ++started_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_ >= started_; });
    now_ms_ += 33;
  }
  // A sender's 1 ms sleep: lets the parked thread's tick go while a command waits in the mailbox.
  void SenderSleep() {
    {
      std::lock_guard lock(mutex_);
      if (started_ > released_ && vdk::guest::LoadAcquire(Command()) != 0) {
        released_ = started_;
        changed_.notify_all();
        return;
      }
    }
    std::this_thread::yield();
  }
  uint32_t Now() {
    std::lock_guard lock(mutex_);
    return now_ms_;
  }
  // Waits until the thread sleeps in its tick; false when it does not within the bound.
  bool WaitParked() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kBound, [&] { return started_ > released_; });
  }
  // Lets one tick go and waits until the thread has finished it.
  bool Tick() {
    {
      std::lock_guard lock(mutex_);
      if (started_ <= released_) return false;
      released_ = started_;
      changed_.notify_all();
    }
    return WaitParked();
  }

 private:
  static vdk::be_u32& Command() { return vdk::guest::At<vdk::be_u32>(kBackground); }

  std::mutex mutex_;
  std::condition_variable changed_;
  uint32_t started_ = 0;
  uint32_t released_ = 0;
  uint32_t now_ms_ = 1000;
};

class BackgroundRenderTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);  // the clear depth
    device_ = CreateDevice();
    PlantU32(kRenderDevice, device_);
    clock_ = this;
    render_clock_ = {&Sleep, &SleepTicks, &TickCount};
    core::SetRenderClock(&render_clock_);
    // The loading screen's files are absent: an image set load takes its rectangle and then
    // reports the missing picture.
    RegisterDouble(tavo::frontend::movie::kCopyDataRootPath, [this](uint32_t buffer) {
      PlantString(buffer, "game:\\");
      return buffer;
    });
    RegisterDouble(tavo::engine::game::kShowFatalFileError, [this](uint32_t) { ++file_errors_; });
  }
  void TearDown() override {
    if (ReadU32(kBackground + 8) != 0) core::kStopBackgroundRenderThread();
    core::SetRenderClock(nullptr);
    clock_ = nullptr;
    GraphicsTest::TearDown();
  }

  static void Sleep(uint32_t ms) {
    if (clock_->sender_must_not_wait_ && ms != 33) {
      // A wait that should not happen: counted, and ended by emptying the mailbox.
      ++clock_->sender_waits_;
      vdk::guest::StoreRelease(vdk::guest::At<vdk::be_u32>(kBackground), 0u);
      return;
    }
    if (ms == 33) {
      clock_->ticks_.TickSleep();
    } else {
      clock_->ticks_.SenderSleep();
    }
  }
  static void SleepTicks(uint32_t, uint32_t) {}
  static uint32_t TickCount() { return clock_->ticks_.Now(); }

  g::FrameLog& Log() { return *g::DeviceLog(device_); }

  // Expects the loading-screen frames drawn since the last call: each one clears the colour
  // targets, draws its three quads and presents.
  void ExpectLoadingFrames(uint32_t frames) {
    g::FrameLog& log = Log();
    uint32_t drawn = 0;
    for (size_t i = seen_clears_; i < log.clears.size(); ++i) {
      if (log.clears[i].flags == g::clear::kTargets) ++drawn;
    }
    EXPECT_EQ(drawn, frames);
    EXPECT_EQ(log.draws.size() - seen_draws_, 3u * frames);
    seen_clears_ = log.clears.size();
    seen_draws_ = log.draws.size();
  }

  static inline BackgroundRenderTest* clock_ = nullptr;
  TickClock ticks_;
  core::RenderClock render_clock_{};
  uint32_t device_ = 0;
  size_t seen_clears_ = 0, seen_draws_ = 0;
  std::atomic<int> file_errors_{0};
  bool sender_must_not_wait_ = false;
  uint32_t sender_waits_ = 0;
};

TEST_F(BackgroundRenderTest, TheThreadRunsTheMailboxsCommandsOneTickAtATime) {
  core::kStartBackgroundRenderThread();
  const uint32_t handle = ReadU32(kBackground + 8);
  ASSERT_NE(handle, 0u);
  EXPECT_NE(ReadU32(kBackground + 12), 0u);  // the thread id
  EXPECT_EQ(vdk::kernel::XSetThreadProcessor(handle, 4), 4u);  // placed on hardware thread 4
  ASSERT_TRUE(ticks_.WaitParked());
  const uint32_t render_thread = g::OwnerThread(device_);  // the thread took the device
  EXPECT_NE(render_thread, 0u);

  // Black frames every tick while command 8 stays in the mailbox; posting it does not wait.
  core::kSendBackgroundRenderCommand(8, 0);
  ASSERT_TRUE(ticks_.Tick());
  ASSERT_TRUE(ticks_.Tick());
  ASSERT_EQ(Log().clears.size(), 2u);
  EXPECT_EQ(Log().presents.size(), 2u);
  EXPECT_EQ(Log().clears[0].flags, 63u);
  EXPECT_EQ(Log().clears[0].color, 0u);
  EXPECT_EQ(Log().clears[0].depth, 1.0f);
  EXPECT_EQ(ReadU32(kBackground), 8u);

  // Each waited command is taken at the next tick, which the sender's wait lets go.
  core::kSendBackgroundRenderCommand(2, 5000);
  ASSERT_TRUE(ticks_.WaitParked());
  EXPECT_EQ(ReadU32(kBackground + 20), 5000u);
  core::kSendBackgroundRenderCommand(6, 0xFFFFFFFF);
  ASSERT_TRUE(ticks_.WaitParked());
  EXPECT_EQ(ReadU32(kBackground + 28), 0xFFFFFFFFu);
  EXPECT_EQ(Log().clears.size(), 2u);  // no black frames since command 8 was replaced
  ExpectLoadingFrames(0);

  // The animation's first frame is drawn in the tick that starts it, then one every tick.
  core::kSendBackgroundRenderCommand(3, 0);
  ASSERT_TRUE(ticks_.WaitParked());
  EXPECT_EQ(ReadU32(kBackground + 16), 1u);
  EXPECT_EQ(ReadU32(kBackground + 24), 1000u + 5 * 33);  // taken in the fifth tick
  ExpectLoadingFrames(1);
  ASSERT_TRUE(ticks_.Tick());
  ExpectLoadingFrames(1);

  // Finishing draws one finished frame; the next ticks draw nothing.
  core::kSendBackgroundRenderCommand(4, 0);
  ASSERT_TRUE(ticks_.WaitParked());
  EXPECT_EQ(ReadU32(kBackground + 16), 0u);
  ASSERT_TRUE(ticks_.Tick());
  ExpectLoadingFrames(1);

  // Image set 2: its rectangle taken, then its missing picture reported; no frame drawn.
  core::kSendBackgroundRenderCommand(7, 2);
  ASSERT_TRUE(ticks_.WaitParked());
  EXPECT_EQ(ReadFloat(kLoadingRect + 0), 320.0f);
  EXPECT_EQ(ReadFloat(kLoadingRect + 4), 160.0f);
  EXPECT_EQ(file_errors_.load(), 1);
  ExpectLoadingFrames(0);

  constexpr uint32_t kReply = 0x82B7DD00;
  core::kSendBackgroundRenderCommand(5, kReply);
  EXPECT_EQ(ReadU32(kReply), handle);

  core::kStopBackgroundRenderThread();
  EXPECT_EQ(ReadU32(kBackground + 8), 0u);
  EXPECT_EQ(ReadU32(kBackground), 0u);
  EXPECT_NE(g::OwnerThread(device_), render_thread);  // taken back
  EXPECT_NE(g::OwnerThread(device_), 0u);
  ExpectLoadingFrames(0);
  core::kSendBackgroundRenderCommand(5, kReply);
  EXPECT_EQ(ReadU32(kReply), 0u);
}

TEST_F(BackgroundRenderTest, AStopWhileTheAnimationRunsDrawsExactlyOneMoreFrame) {
  PlantU32(kBackground + 16, 1);  // left active by an earlier thread
  core::kStartBackgroundRenderThread();
  ASSERT_TRUE(ticks_.WaitParked());
  ASSERT_TRUE(ticks_.Tick());
  ExpectLoadingFrames(1);
  core::kStopBackgroundRenderThread();
  ExpectLoadingFrames(1);
  EXPECT_EQ(ReadU32(kBackground + 16), 1u);  // survives the stop
}

TEST_F(BackgroundRenderTest, AStartWhileAThreadRunsLeavesThatThreadAndItsMailbox) {
  constexpr uint32_t kRunning = 0x1234;  // the handle of a thread that runs
  PlantU32(kBackground + 8, kRunning);
  PlantU32(kBackground, 8);
  core::kStartBackgroundRenderThread();
  EXPECT_EQ(ReadU32(kBackground + 8), kRunning);  // no second thread
  EXPECT_EQ(ReadU32(kBackground), 8u);
  if (ReadU32(kBackground + 8) == kRunning) PlantU32(kBackground + 8, 0);  // nothing to stop
}

TEST_F(BackgroundRenderTest, ASenderDoesNotWaitForACodeTheThreadNeverTakes) {
  constexpr uint32_t kRunning = 0x1234;  // the handle of a thread that runs
  PlantU32(kBackground + 8, kRunning);
  sender_must_not_wait_ = true;
  for (const uint32_t code : {9u, 0x100u, 0xFFFFFFFFu}) {
    core::kSendBackgroundRenderCommand(code, 3);
    EXPECT_EQ(ReadU32(kBackground), code);  // left in the mailbox
  }
  EXPECT_EQ(sender_waits_, 0u);
  PlantU32(kBackground + 8, 0);  // nothing to stop
}

TEST_F(BackgroundRenderTest, WithoutAThreadTheQueryGivesZeroAndASenderDoesNotWait) {
  constexpr uint32_t kReply = 0x82B7DD00;
  PlantU32(kReply, 0xAAAA);
  core::kSendBackgroundRenderCommand(5, kReply);
  EXPECT_EQ(ReadU32(kReply), 0u);
  core::kSendBackgroundRenderCommand(2, 4000);
  EXPECT_EQ(ReadU32(kBackground), 2u);  // posted, never taken
  EXPECT_EQ(ReadU32(kBackground + 4), 4000u);
  core::kStopBackgroundRenderThread();  // nothing runs: returns
  EXPECT_EQ(ReadU32(kBackground + 8), 0u);
}

}  // namespace

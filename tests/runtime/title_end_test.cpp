// The title's end: the threads of the title still running when it ends are stopped for good at
// their next safe point (a wait counts at once), within a bound; one that reaches none is named;
// the runtime then takes itself down in order, or keeps guest memory while a thread still runs.
#include <chrono>
#include <cstdlib>
#include <memory>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <support/log_capture.h>
#include <vdkruntime/kernel/threads.h>
#include <vdkruntime/runtime.h>
#include <vdkruntime/system/kernel_state.h>

#include "runtime_test_support.h"

namespace {

using tavo::test::Gate;
using tavo::test::LogCapture;
using tavo::test::RuntimeTest;
using vdk::kernel::KernelThread;

constexpr std::chrono::milliseconds kShortBound{50};

// A thread of the title at the entry, as the kernel's thread creation makes one (created
// suspended, then resumed: the test entries have no safe point of their own before they block).
std::shared_ptr<KernelThread> StartTitleThread(vdk::Runtime& runtime, uint32_t entry) {
  std::shared_ptr<KernelThread> thread = KernelThread::Create({.entry = entry}, 0, true);
  if (!thread) return nullptr;
  runtime.kernel_state()->AddTitleThread(thread);
  thread->Resume();
  return thread;
}

TEST_F(RuntimeTest, TitleEndStopsAThreadBlockedInAWaitAndTheTearDownGoesInOrder) {
  SetUpAndLoad(TestImage(tavo::test::kReturnsEntry));
  const std::shared_ptr<KernelThread> thread = StartTitleThread(runtime(), tavo::test::kSleepsEntry);
  ASSERT_NE(thread, nullptr);
  vdk::system::KernelState* state = runtime().kernel_state();
  EXPECT_FALSE(state->title_threads_stopped());

  EXPECT_TRUE(state->EndTitle(vdk::Runtime::kTitleEndBound));
  EXPECT_TRUE(state->is_terminating());
  EXPECT_TRUE(state->title_threads_stopped());
  EXPECT_FALSE(thread->has_ended());  // stopped, never ended: it holds its wait
  EXPECT_TRUE(thread->is_stopped());
  EXPECT_GT(thread->suspend_count(), 0);
  // A second end finds the same.
  EXPECT_TRUE(state->EndTitle(kShortBound));

  LogCapture log;
  runtime_.reset();
  EXPECT_FALSE(log.Contains("torn down while guest threads still run"));
}

TEST_F(RuntimeTest, TitleEndNamesAThreadThatReachesNoSafePoint) {
  SetUpAndLoad(TestImage(tavo::test::kReturnsEntry));
  const std::shared_ptr<KernelThread> thread = StartTitleThread(runtime(), tavo::test::kBlocksEntry);
  ASSERT_NE(thread, nullptr);
  Gate().WaitEntered();  // waiting in host code: not a safe point

  LogCapture log;
  vdk::system::KernelState* state = runtime().kernel_state();
  EXPECT_FALSE(state->EndTitle(kShortBound));
  EXPECT_FALSE(state->title_threads_stopped());
  EXPECT_TRUE(log.Contains(
      fmt::format("[core] [error] Title end: guest thread {} reached no safe point within 50 ms",
                  thread->id())));

  // Once it goes on, its next safe point (its end) takes it out of the title.
  Gate().Open();
  thread->JoinHost();
  EXPECT_TRUE(thread->has_ended());
  EXPECT_TRUE(state->EndTitle(kShortBound));
}

TEST_F(RuntimeTest, AThreadCreatedWhileTheTitleEndsNeverRuns) {
  SetUpAndLoad(TestImage(tavo::test::kReturnsEntry));
  vdk::system::KernelState* state = runtime().kernel_state();
  EXPECT_TRUE(state->EndTitle(kShortBound));  // no thread: nothing to wait for
  const std::shared_ptr<KernelThread> late = StartTitleThread(runtime(), tavo::test::kBlocksEntry);
  ASSERT_NE(late, nullptr);

  EXPECT_TRUE(state->EndTitle(vdk::Runtime::kTitleEndBound));
  EXPECT_EQ(late->suspend_count(), 1);  // the termination's stop outlasts the creator's resume
  EXPECT_TRUE(late->is_stopped());
  EXPECT_FALSE(late->has_ended());
}

// The runtime's end of the title waits for the main thread's own end; stopping the title stops
// the main thread too. A main thread that never ended keeps guest memory for the rest of the
// process, so the case runs in a child.
TEST_F(RuntimeTest, TheRuntimesTitleEndWaitsForTheMainThreadsEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetUpAndLoad(TestImage(tavo::test::kSleepsEntry));
        auto main = runtime().PrepareModuleLaunch();
        if (main == nullptr) std::exit(2);
        main->Resume();
        const bool refused = !runtime().EndTitle() && !runtime().kernel_state()->is_terminating();
        const bool stopped = runtime().StopTitle() && main->is_stopped() && !main->has_ended();
        main.reset();
        runtime_.reset();
        std::exit(refused && stopped ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "Runtime torn down while guest threads still run");
}

TEST_F(RuntimeTest, TheRuntimesTitleEndWithoutAKernelStateIsRefused) {
  EXPECT_FALSE(runtime().EndTitle());
  EXPECT_FALSE(runtime().StopTitle());
}

}  // namespace

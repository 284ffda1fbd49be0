// The guest main thread: prepared suspended for the image's entry point, run by Resume, waited
// for by the host, its exit code the entry's result; the cases that prepare nothing; and title
// termination, which must return while guest code is busy.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <support/log_capture.h>

#include <vdkruntime/guest_thread.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/runtime.h>

#include "runtime_test_support.h"

namespace {

using tavo::test::Gate;
using tavo::test::LogCapture;
using tavo::test::ScopedLogLevel;
using tavo::test::RuntimeTest;
using tavo::test::TestImage;
using tavo::test::TestImageInfo;
using tavo::test::XexImageBuilder;

struct LaunchCase {
  const char* name;
  uint32_t entry;
  uint32_t stack_header;  // 0: the image gives no default stack size
  uint32_t exit_code;
  uint32_t stack_size;
};

class RuntimeLaunchTest : public RuntimeTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(RuntimeLaunchTest, RunsTheEntryOnASuspendedMainThread) {
  const LaunchCase& c = GetParam();
  XexImageBuilder image = TestImage(c.entry);
  if (c.stack_header != 0) image.default_stack_size = c.stack_header;
  SetUpAndLoad(image);

  vdk::system::object_ref<vdk::system::XThread> thread = runtime().PrepareModuleLaunch();
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(thread->suspend_count(), 1);
  EXPECT_FALSE(thread->has_ended());
  EXPECT_EQ(thread->stack_size(), c.stack_size);

  EXPECT_EQ(thread->Resume(), 1);
  thread->JoinHost();
  EXPECT_TRUE(thread->has_ended());
  EXPECT_EQ(thread->exit_code(), c.exit_code);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RuntimeLaunchTest,
    ::testing::Values(
        LaunchCase{"Returns", tavo::test::kReturnsEntry, 0, 42, vdk::kMainThreadDefaultStackSize},
        LaunchCase{"ExitsThroughTheKernel", tavo::test::kExitsEntry, 0, 7,
                   vdk::kMainThreadDefaultStackSize},
        LaunchCase{"StackFromTheImage", tavo::test::kReturnsEntry, 0x80000, 42, 0x80000},
        LaunchCase{"StackRoundedUp", tavo::test::kReturnsEntry, 0x12345, 42, 0x20000}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(RuntimeTest, PreparesNothingWithoutAnImage) {
  ASSERT_EQ(runtime().Setup(TestImageInfo(), {}), 0u);
  LogCapture log;
  EXPECT_EQ(runtime().PrepareModuleLaunch(), nullptr);
  EXPECT_TRUE(log.Contains("[core] [error] Module launch: no console image is loaded"));
}

TEST_F(RuntimeTest, PreparesNothingForAnEntryWithoutFunction) {
  SetUpAndLoad(TestImage(tavo::test::kNoFunctionEntry));
  LogCapture log;
  EXPECT_EQ(runtime().PrepareModuleLaunch(), nullptr);
  EXPECT_TRUE(log.Contains("entry point 820E1030 has no function in the function table"));
}

TEST_F(RuntimeTest, PreparesNothingForAnEntryOutsideTheTable) {
  XexImageBuilder image = TestImage(0x82001000);  // in the image, below the code
  SetUpAndLoad(image);
  EXPECT_EQ(runtime().PrepareModuleLaunch(), nullptr);
}

TEST_F(RuntimeTest, PreparesTheMainThreadOnce) {
  SetUpAndLoad(TestImage(tavo::test::kReturnsEntry));
  auto thread = runtime().PrepareModuleLaunch();
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(runtime().PrepareModuleLaunch(), nullptr);
  thread->Resume();
  thread->JoinHost();
}

TEST_F(RuntimeTest, TerminateTitleReturnsWhileGuestCodeIsBusy) {
  XexImageBuilder image = TestImage(tavo::test::kBlocksEntry);
  image.title_id = 0x4D5307E6;
  SetUpAndLoad(image);
  auto thread = runtime().PrepareModuleLaunch();
  ASSERT_NE(thread, nullptr);
  thread->Resume();
  Gate().WaitEntered();

  LogCapture log;
  ScopedLogLevel debug(vdk::RegisterLogCategory("core"), spdlog::level::debug);
  vdk::system::KernelState* state = runtime().kernel_state();
  EXPECT_FALSE(state->is_terminating());
  state->TerminateTitle();  // returns although the main thread reaches no safe point
  EXPECT_TRUE(state->is_terminating());
  EXPECT_TRUE(log.Contains(
      "Title 4D5307E6 terminating: asked 1 guest thread(s) to stop at their next safe point"));
  state->TerminateTitle();
  EXPECT_EQ(log.Lines().size(), 1u);

  Gate().Open();
  thread->JoinHost();
  EXPECT_EQ(thread->exit_code(), 5u);
}

TEST_F(RuntimeTest, TerminateTitleWithoutThreadsOnlyMarksTheTitle) {
  ASSERT_EQ(runtime().Setup(TestImageInfo(), {}), 0u);
  LogCapture log;
  ScopedLogLevel debug(vdk::RegisterLogCategory("core"), spdlog::level::debug);
  runtime().kernel_state()->TerminateTitle();
  EXPECT_TRUE(runtime().kernel_state()->is_terminating());
  EXPECT_TRUE(log.Contains("Title 00000000 terminating: asked 0 guest thread(s)"));
}

// A thread the title creates itself belongs to the title: it is asked to stop with it, and while
// it runs the runtime keeps what guest code reaches.
TEST_F(RuntimeTest, ThreadsTheTitleCreatesAreTitleThreads) {
  SetUpAndLoad(TestImage(tavo::test::kReturnsEntry));
  vdk::system::KernelState* state = runtime().kernel_state();
  EXPECT_FALSE(state->AnyTitleThreadRunning());
  ASSERT_EQ(vdk::kernel::ExCreateThread({}, 0, {}, 0, tavo::test::kBlocksEntry, 0, 0), 0u);
  Gate().WaitEntered();
  EXPECT_TRUE(state->AnyTitleThreadRunning());

  LogCapture log;
  ScopedLogLevel debug(vdk::RegisterLogCategory("core"), spdlog::level::debug);
  state->TerminateTitle();
  EXPECT_TRUE(log.Contains("asked 1 guest thread(s)"));
  Gate().Open();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (state->AnyTitleThreadRunning() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(state->AnyTitleThreadRunning());
}

// Tearing down under a main thread that has not ended keeps guest memory (unmapping it would
// fault in guest code); the child process then cannot make another runtime.
TEST_F(RuntimeTest, TearDownBeforeTheMainThreadEndedKeepsGuestMemory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetUpAndLoad(TestImage(tavo::test::kReturnsEntry));
        auto thread = runtime().PrepareModuleLaunch();
        runtime_.reset();
        std::exit(thread != nullptr && vdk::memory::GuestMemory::Active() != nullptr &&
                          vdk::system::kernel_state() != nullptr
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "Runtime torn down while guest threads still run");
}

}  // namespace

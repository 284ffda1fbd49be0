// Stored callbacks: each invocation counted and its function called; the global callback on one
// thread at a time.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_fixture.h"
#include "online/core_runtime/members/stored_callback.h"
#include "online/online_methods.h"
#include "online/strings/diagnostics/diagnostic_counters.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace str = tavo::online::strings;

constexpr uint32_t kObject = 0x82600000;

// Numbers the entries used by this test from 20 within the method run, so Method(4) is the run's
// address 24.
constexpr uint32_t Method(uint32_t n) {
  return tavo::online::MethodRun(53, tavo::online::MethodGroup::kSmallMembers).Address(20 + n);
}

class StoredCallbackTest : public OnlineTest {};

// Shared by the threads of the global callback test. A callback that finds g_inside already
// nonzero on entry has overlapped another one.
std::atomic<int> g_inside{0};
std::atomic<int> g_overlaps{0};
std::atomic<int> g_runs{0};
uint32_t Callback(uint32_t a, uint32_t b, uint32_t c) {
  if (g_inside.fetch_add(1) != 0) g_overlaps.fetch_add(1);
  // Staying inside for 15 ms gives the other thread time to enter too, so a missing lock would
  // show up as an overlap.
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
  g_inside.fetch_sub(1);
  g_runs.fetch_add(1);
  return a + b + c;
}

TEST_F(StoredCallbackTest, AStoredCallbackCountsEachInvocationAndCallsItsFunction) {
  RegisterTyped<&Callback>(Method(4));
  core::StoredCallbackInit(kObject, 0, 1, 2, 3);
  EXPECT_EQ(ReadU32(kObject), core::StoredCallbackTable());
  // The counters do not exist yet, so this invocation leaves no trace, which is why the next one
  // brings the count to 1.
  EXPECT_EQ(core::StoredCallbackInvoke(kObject), 0u);  // no counters, no function: nothing
  const uint32_t counters = str::CreateDiagnosticCounters();
  ASSERT_NE(counters, 0u);
  // Calls through slot 1 of the object's table. The count goes up even though the stored function
  // is still zero.
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t)>(1, kObject), 0u);
  EXPECT_EQ(str::CounterGet(counters, 0), 1u);
  core::StoredCallbackInit(kObject, Method(4), 1, 2, 3);
  // The three stored arguments reach the function: 1 + 2 + 3 = 6.
  EXPECT_EQ(core::StoredCallbackInvoke(kObject), 6u);
  EXPECT_EQ(str::CounterGet(counters, 0), 2u);
  str::DestroyDiagnosticCounters();
}

TEST_F(StoredCallbackTest, TheGlobalCallbackRunsOnOneThreadAtATime) {
  // The counters are globals, and the other test also runs the callback, so they start over here.
  g_inside = 0;
  g_overlaps = 0;
  g_runs = 0;
  RegisterTyped<&Callback>(Method(4));
  core::InvokeGlobalCallback(1, 2, 3);  // no function: nothing runs
  EXPECT_EQ(g_runs.load(), 0);
  core::SetGlobalCallbackFunction(Method(4));
  auto work = [&] {
    vdk::runtime::GuestThreadScope scope;
    ASSERT_TRUE(scope.ok());
    for (int i = 0; i < 3; ++i)
      core::InvokeGlobalCallback(1, 2, 3);
  };
  std::thread first(work);
  std::thread second(work);
  first.join();
  second.join();
  // Two threads with three calls each give six runs. The count matters as much as the overlaps,
  // since callbacks that did not run could not overlap.
  EXPECT_EQ(g_runs.load(), 6);
  EXPECT_EQ(g_overlaps.load(), 0);
}

}  // namespace

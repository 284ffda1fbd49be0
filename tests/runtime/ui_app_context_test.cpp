/*
 * Drives the UI context's call queue and its main loop. Calls made on other threads, and deferred
 * ones, wait in a queue that the loop drains in order on the thread running it, and a quit request
 * ends the loop with an exit code. Queued lambdas refer to locals of the test, so each test runs
 * the loop, or drains the queue, before those locals go away.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/ui/app_context.h>

#include "support/ui_test_support.h"

namespace {

using tavo::test::SdlContextTest;

using UIContext = SdlContextTest;

TEST_F(UIContext, CallsFromAnotherThreadRunOnTheUIThreadInOrder) {
  constexpr int kCalls = 200;
  std::vector<int> order;
  std::atomic<bool> all_on_ui_thread{true};
  const auto ui_thread = std::this_thread::get_id();
  std::thread producer([&] {
    for (int i = 0; i < kCalls; ++i) {
      // The two queueing calls share one queue and keep its order.
      auto record = [&, i] {
        // Only noted here and checked after the loop.
        if (std::this_thread::get_id() != ui_thread) {
          all_on_ui_thread = false;
        }
        // The vector needs no lock as long as every call runs on the UI thread, which the flag
        // above verifies.
        order.push_back(i);
      };
      // Even numbers take the one call and odd numbers the other, so a separate queue for either
      // would break the sequence.
      EXPECT_TRUE(i % 2 == 0 ? context_.CallInUIThread(record)
                             : context_.CallInUIThreadDeferred(record));
    }
    // Queued last, so all 200 records run before the loop ends.
    context_.CallInUIThread([this] { context_.QuitFromUIThread(); });
  });
  const int code = context_.RunMainMessageLoop();
  producer.join();
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(all_on_ui_thread);
  // Stops here on a short vector, which the loop below would index past its end.
  ASSERT_EQ(order.size(), static_cast<size_t>(kCalls));
  for (int i = 0; i < kCalls; ++i) {
    EXPECT_EQ(order[i], i);
  }
}

TEST_F(UIContext, QuitEndsTheLoopWithItsExitCode) {
  context_.CallInUIThreadDeferred([this] { context_.QuitFromUIThread(7); });
  EXPECT_EQ(context_.RunMainMessageLoop(), 7);
  EXPECT_TRUE(context_.HasQuitFromUIThread());
}

TEST_F(UIContext, QuitFromAnotherThreadIsQueuedToTheUIThread) {
  // Calls the quit directly, not through a queued lambda. It may come before or after the loop
  // starts; the code is 3 either way.
  std::thread other([this] { context_.QuitFromUIThread(3); });
  EXPECT_EQ(context_.RunMainMessageLoop(), 3);
  other.join();
}

TEST_F(UIContext, CallInUIThreadOnTheUIThreadRunsAtOnceAndDeferredWaitsForTheLoop) {
  bool immediate = false;
  bool deferred = false;
  EXPECT_TRUE(context_.CallInUIThread([&] { immediate = true; }));
  EXPECT_TRUE(context_.CallInUIThreadDeferred([&] { deferred = true; }));
  EXPECT_TRUE(immediate);
  EXPECT_FALSE(deferred);
  // Stands behind the deferred call in the queue, so that one has run by the time the loop
  // returns.
  context_.CallInUIThreadDeferred([this] { context_.QuitFromUIThread(); });
  context_.RunMainMessageLoop();
  EXPECT_TRUE(deferred);
}

TEST_F(UIContext, CallsQueuedBehindAQuitWaitForThePendingDrain) {
  std::vector<int> ran;
  context_.CallInUIThreadDeferred([&] {
    ran.push_back(1);
    context_.QuitFromUIThread();
  });
  context_.CallInUIThreadDeferred([&] {
    ran.push_back(2);
    // Queued while draining: runs in the same drain.
    context_.CallInUIThreadDeferred([&] { ran.push_back(3); });
  });
  context_.RunMainMessageLoop();
  // The quit in the first call stops the drain at once and the second stays queued. The explicit
  // drain below then runs 2, and also the 3 that 2 adds.
  EXPECT_EQ(ran, (std::vector<int>{1}));
  context_.ExecutePendingFunctionsFromUIThread(false);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(UIContext, AFinalDrainRefusesLaterCalls) {
  // Passing true closes the queue for good, where false above only empties it. Later calls return
  // false, even the one made on the UI thread that would otherwise run at once.
  context_.ExecutePendingFunctionsFromUIThread(true);
  bool ran = false;
  EXPECT_FALSE(context_.CallInUIThreadDeferred([&] { ran = true; }));
  EXPECT_FALSE(context_.CallInUIThread([&] { ran = true; }));
  EXPECT_FALSE(ran);
}

// Built without the fixture and never initialised: the loop returns 1 immediately instead of
// waiting for events.
TEST(UIContextWithoutSdl, LoopOfAnUninitialisedContextReturnsOne) {
  vdk::ui::SDLWindowedAppContext context;
  EXPECT_EQ(context.RunMainMessageLoop(), 1);
}

}  // namespace

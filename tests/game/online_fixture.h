// OnlineTest: fresh guest memory with the process heaps in checking mode, the registered
// functions (the framework's methods among them) in the function table, the framework's
// process-wide state forgotten (each case starts as a freshly started program would) and the
// framework's lock order checked.
#pragma once

#include "game/online_driven_clock.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/foundation/framework/state.h"
#include "support/guest_test.h"

class OnlineTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(16);
    InstallRegisteredFunctions();
    tavo::online::foundation::ResetFrameworkState();
    DrivenCounter::ReinstallLive();
    tavo::online::core_runtime::SetLockOrderChecking(true);
  }
  void TearDown() override {
    // Everything of this case's memory is forgotten before the memory goes.
    tavo::online::foundation::ResetFrameworkState();
    tavo::online::core_runtime::SetLockOrderChecking(false);
    StopCheckingHeaps(expect_no_heap_reports_);
    GuestTest::TearDown();
  }

  // A case that frees a bad block on purpose clears this.
  bool expect_no_heap_reports_ = true;
};

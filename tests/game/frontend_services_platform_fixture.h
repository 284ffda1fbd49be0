// The platform layer's tests: the library flags, checked guest heaps, the registered functions
// and the online framework's process-wide state forgotten (the glue allocates through the
// framework), with any injected allocation failure withdrawn at the end.
#pragma once

#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/heap/process_heap.h>

#include "online/foundation/framework/state.h"
#include "support/guest_test.h"

class PlatformLayerTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    vdk::cvar::Library();
    StartCheckingHeaps(16);
    InstallRegisteredFunctions();
    tavo::online::foundation::ResetFrameworkState();
  }
  void TearDown() override {
    vdk::heap::ProcessHeap()->FailNthAllocation(0);
    tavo::online::foundation::ResetFrameworkState();
    StopCheckingHeaps(false);
    GuestTest::TearDown();
  }
};

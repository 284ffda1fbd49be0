// The platform layer's tests: the library flags, checked guest heaps and the registered
// functions, with any injected allocation failure withdrawn at the end.
#pragma once

#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/heap/process_heap.h>

#include "support/guest_test.h"

class PlatformLayerTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    vdk::cvar::Library();
    StartCheckingHeaps(16);
    InstallRegisteredFunctions();
  }
  void TearDown() override {
    vdk::heap::ProcessHeap()->FailNthAllocation(0);
    StopCheckingHeaps(false);
    GuestTest::TearDown();
  }
};

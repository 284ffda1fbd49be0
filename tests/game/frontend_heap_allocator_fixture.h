// A guest test whose code allocates through the engine allocator: the checking process heaps and
// every registered function, with the allocator's two entries as doubles on the C runtime's heap
// (a free clears the caller's word and is counted), so that the heaps find an overrun, a bad free
// or a block left behind.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/heap/allocation.h>

#include "engine/memory/memory_api.h"
#include "support/guest_test.h"

namespace tavo::test {

class HeapAllocatorTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(4);
    InstallRegisteredFunctions();
    RegisterDouble(engine::memory::kEngineAlloc,
                   [](uint32_t size, uint32_t) { return vdk::crt::Malloc(size); });
    RegisterDouble(engine::memory::kEngineFree,
                   [this](vdk::GuestPtr<vdk::be_u32> block, uint32_t) {
                     vdk::crt::Free(*block);
                     *block = 0;
                     ++engine_frees_;
                   });
  }
  void TearDown() override {
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  // The engine frees since the test began.
  int engine_frees_ = 0;
};

}  // namespace tavo::test
